#!/usr/bin/env bash
# Installs the Debian 12 packages the programs need to build and run (./run.sh); with --tests, also
# what the tests, the benchmarks and the tools need, and the browser tests' npm package (./test.sh).
# Runs as root (or through sudo); does nothing more when everything is already installed.
set -euo pipefail
tests=0
case "${1:-}" in
  "") ;;
  --tests) tests=1 ;;
  *)
    echo "usage: $0 [--tests]" >&2
    exit 2
    ;;
esac

# Building and running the console, the web remote and the widget simulator; Xvfb gives the console a
# display where there is none, setsid (util-linux) keeps it and the simulator out of the terminal's
# Ctrl+C; liblo-tools brings oscsend, with which the README drives the console over OSC.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev
  libftdi1-dev librtmidi-dev libasound2-dev libxlsxwriter-dev libboost-dev
  xvfb util-linux liblo-tools
)
if [ "$tests" = 1 ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xauth xdotool x11-utils openbox python3-openpyxl
    ola iproute2
    chromium nodejs
  )
fi
# Once every package was found installed, a note in the build folder says so; while the package
# database has not changed since, nothing needs asking (a second ./run.sh starts no process here).
install_packages() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "$@"
}
case $0 in
  */*) root=${0%/*}/.. ;;
  *) root=.. ;;
esac
note=$root/build/.packages-installed-$tests
wanted="${packages[*]}"
noted=""
if [ -f "$note" ] && [ "$note" -nt /var/lib/dpkg/status ]; then IFS= read -r noted < "$note"; fi
if [ "$noted" != "$wanted" ]; then
  # One question to dpkg for all of them (a question per package took seconds on a busy machine).
  declare -A installed=()
  while read -r name state; do
    if [ "$state" = "install ok installed" ]; then installed[${name%%:*}]=1; fi
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null)
  missing=()
  for p in "${packages[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then install_packages "${missing[@]}"; fi
  mkdir -p "$root/build" && printf '%s\n' "$wanted" > "$note"
fi
# Some Node.js builds bring npm along; Debian's own packages it apart.
if [ "$tests" = 1 ] && ! command -v npm > /dev/null 2>&1; then install_packages npm; fi

# The web remote's browser test drives chromium through playwright-core (the version pinned in
# tests/browser/package-lock.json; it downloads no browser of its own).
if [ "$tests" = 1 ]; then
  browser_tests="$(dirname "$0")/../tests/browser"
  if [ ! -f "$browser_tests/node_modules/playwright-core/package.json" ]; then
    (cd "$browser_tests" && npm ci --no-audit --no-fund)
  fi
fi
