#!/usr/bin/env bash
# Installs what the programs need, builds them, and starts the console (scripts/run-console.sh: with
# no interface configured it sends the DMX to the widget simulator usbpro_sim, which records the
# frames in build/run/frames.txt; the shows and settings of the operator live in build/run/bin and are
# kept from run to run; without a display the console runs on a virtual X display).
set -euo pipefail
case $0 in
  */*) cd "${0%/*}" ;;
esac
say() { printf '\n== %s\n' "$*" >&2; }
say "1/3 Installing the packages the programs need (the first time: a few minutes; nothing to do later)."
scripts/install-deps.sh
if [ -f build/CMakeCache.txt ]; then
  say "2/3 Building what changed."
else
  say "2/3 Building the programs from scratch: expect 10 to 30 minutes, longer on a busy machine. The build shows its progress as [done/total]."
fi
# The build runs in scripts/run-console.sh, which starts the virtual display meanwhile; it then says
# how long the build took and starts the console (3/3).
exec scripts/run-console.sh --build
