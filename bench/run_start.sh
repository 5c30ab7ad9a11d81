#!/usr/bin/env bash
# How long `./run.sh` takes to a working console, as a newcomer meets it: the seconds from starting
# `./run.sh` to the console greeting a client on TCP port 5200 with "Connected", for the first start
# of a fresh clone (packages installed, nothing built: the build is most of it) and for the second
# start with nothing changed. Each start is ended as Ctrl+C ends it (run.sh's signal handling),
# after which the next one begins.
#
# Usage: bench/run_start.sh [checkout]
#   checkout: a checkout to start in (its own build and run folders are used as they are; when it
#   has a build already, the first start is not one from nothing). Default: a fresh clone of this
#   repository's HEAD in a temporary folder, removed afterwards.
# The first start compiles without ccache (a newcomer's cache is empty); with VQ_BENCH_CCACHE=1 it
# uses the machine's ccache (with the clone as its base folder, so that the builds of other checkouts
# count), for a figure in minutes on a busy machine. CMAKE_BUILD_PARALLEL_LEVEL sets how many
# compilers run. Each figure comes with the machine's load average as the start began. Runs in a
# network namespace of its own (only loopback) when it may make one, so port 5200 and the console's
# other ports stay inside it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${VQ_BENCH_ISOLATED:-}" ] && unshare -n true 2>/dev/null; then
  exec env VQ_BENCH_ISOLATED=1 unshare -n bash -c 'ip link set lo up; exec "$0" "$@"' "$0" "$@"
fi

fresh=""
if [ $# -ge 1 ]; then
  checkout=$(cd "$1" && pwd)
else
  fresh=$(mktemp -d)
  checkout=$fresh/console
  git clone -q "$here" "$checkout"
fi
run=""
cleanup() {
  if [ -n "$run" ] && kill -0 "$run" 2>/dev/null; then
    kill -TERM "$run" 2>/dev/null
    wait "$run" 2>/dev/null || true
  fi
  if [ -n "$fresh" ]; then rm -rf "$fresh"; fi
}
trap cleanup EXIT

# True once the console answers on TCP port 5200.
answers() {
  local line=""
  exec 3<> /dev/tcp/127.0.0.1/5200 || return 1
  IFS= read -r -t 2 line <&3 || true
  exec 3>&-
  [[ $line == Connected* ]]
}

# One start: ./run.sh in the checkout, timed to the console's greeting; then stopped as Ctrl+C
# stops it. Prints the seconds.
start_once() {
  local label=$1 log=$2 began now load
  shift 2
  read -r load _ < /proc/loadavg
  began=$(date +%s.%N)
  (cd "$checkout" && unset DISPLAY WAYLAND_DISPLAY && exec env "$@" ./run.sh) > "$log" 2>&1 &
  run=$!
  until answers 2>/dev/null; do
    if ! kill -0 "$run" 2>/dev/null; then
      echo "$label: ./run.sh ended before the console answered; its output:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.05
  done
  now=$(date +%s.%N)
  kill -TERM "$run"
  wait "$run" 2>/dev/null || true
  run=""
  awk -v a="$began" -v b="$now" -v l="$label" -v load="$load" \
    'BEGIN { printf "%s: %.1f s (load average %s)\n", l, b - a, load }'
}

logs=$(mktemp -d)
[ -f "$checkout/build/CMakeCache.txt" ] &&
  echo "note: $checkout has a build already: the first start does not build from nothing" >&2
if [ -n "${VQ_BENCH_CCACHE:-}" ]; then
  start_once "first start (fresh clone: build with ccache, then the console)" "$logs/first.txt" \
    CCACHE_BASEDIR="$checkout"
else
  start_once "first start (fresh clone: build, then the console)" "$logs/first.txt" CCACHE_DISABLE=1
fi
start_once "second start (nothing changed)" "$logs/second.txt"
rm -rf "$logs"
