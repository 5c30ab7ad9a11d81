#!/usr/bin/env bash
# Configures and builds into build/ (programs and delivered files land in build/bin).
#   scripts/build.sh             everything: programs, tools and tests (./test.sh)
#   scripts/build.sh --programs  only what scripts/run-console.sh runs (./run.sh): the console, the web
#                                remote, the widget simulator, the restart helper, and the demo show
#                                and fixture library written into build/bin
# CMAKE_BUILD_PARALLEL_LEVEL: how many compilers run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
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
  local option key value patterns=()
  for option in "${options[@]}"; do
    option=${option#-D}
    key=${option%%=*}
    value=${option#*=}
    patterns+=(-e "$key:[A-Z]*=$value")
  done
  [ "$(grep -c -x "${patterns[@]}" build/CMakeCache.txt)" = "${#options[@]}" ]
}
configured || cmake -S . -B build -G Ninja "${options[@]}"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [ "$programs" = 1 ]; then
  ninja -C build -j"$jobs" vqlighting vqlremote usbpro_sim restartvql demo_show fixture_library
else
  ninja -C build -j"$jobs"
fi
