#!/usr/bin/env bash
# Configures and builds into build/ (programs and delivered files land in build/bin).
#   scripts/build.sh             everything: programs, tools and tests (./test.sh)
#   scripts/build.sh --programs  only what scripts/run-console.sh runs (./run.sh): the console, the web
#                                remote, the widget simulator, the restart helper, and the demo show
#                                and fixture library written into build/bin
# CMAKE_BUILD_PARALLEL_LEVEL: how many compilers run at once (default: ninja's own, two more than the
# processors).
set -euo pipefail
case $0 in
  */*) cd "${0%/*}/.." ;;
  *) cd .. ;;
esac
programs=0
case "${1:-}" in
  "") ;;
  --programs) programs=1 ;;
  *)
    echo "usage: $0 [--programs]" >&2
    exit 2
    ;;
esac
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ "$programs" = 0 ]; then
  # The benchmarks are built with the tests, so that a change that breaks them is seen at once.
  options+=(-DVQ_BUILD_TESTS=ON -DVQ_BUILD_BENCH=ON)
elif [ ! -f build/CMakeCache.txt ]; then
  # A first build for running only: the tests' packages need not be there (a build folder that
  # already has the tests keeps them).
  options+=(-DVQ_BUILD_TESTS=OFF)
fi
# A build folder already configured with these options is not configured again: the build itself
# runs CMake again when a CMakeLists.txt has changed, and a second start with nothing to build is
# then a matter of a fraction of a second (one question to the settings, ninja called directly).
configured() {
  [ -f build/CMakeCache.txt ] && [ -f build/build.ninja ] || return 1
  local option key value line found
  local -a cache
  mapfile -t cache < build/CMakeCache.txt
  for option in "${options[@]}"; do
    option=${option#-D}
    key=${option%%=*}
    value=${option#*=}
    found=0
    for line in "${cache[@]}"; do
      if [[ $line == "$key:"* ]]; then
        [ "${line#*=}" = "$value" ] && found=1
        break
      fi
    done
    ((found)) || return 1
  done
}
configured || cmake -S . -B build -G Ninja "${options[@]}"
# Without CMAKE_BUILD_PARALLEL_LEVEL ninja runs as many compilers as it sees fit for the machine.
jobs=()
[ -n "${CMAKE_BUILD_PARALLEL_LEVEL:-}" ] && jobs=(-j "$CMAKE_BUILD_PARALLEL_LEVEL")
if [ "$programs" = 1 ]; then
  ninja -C build "${jobs[@]}" vqlighting vqlremote usbpro_sim restartvql demo_show fixture_library
else
  ninja -C build "${jobs[@]}"
fi
