#!/usr/bin/env bash
# Builds the tests of everything below the windows (platform, patch, engine, output, remote, core and
# the web remote) and the fuzz targets' seed replays with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/, and runs them. Any sanitizer report ends its test
# program, so it fails the run. ./test.sh runs this after the normal build's tests.
#
# Only the test programs and what they start are built: the console's libraries checked at -O1 with
# line tables, the tests' own files plain (tests/CMakeLists.txt). The windows' and the whole-program
# tests stay with the normal build, whose console is the one shipped.
# CMAKE_BUILD_PARALLEL_LEVEL: how many compilers run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-sanitize
programs=(platform patch engine output remote core webremote)
targets=(fuzz_targets usbpro_sim restartvql fixture_library vqlmidi)
for p in "${programs[@]}"; do targets+=("${p}_tests"); done

options=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DVQ_SANITIZE=ON -DVQ_BUILD_TESTS=ON -DVQ_BUILD_BENCH=OFF)
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "${build}" -G Ninja "${options[@]}"
cmake --build "${build}" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]}"

# Leaks are looked for too. ASan keeps freed memory aside for a while to catch late uses (its
# quarantine, hundreds of megabytes after a flood of input): the tests that bound what a process
# keeps resident are whole-program tests and run in the normal build only.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:${ASAN_OPTIONS}}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:${UBSAN_OPTIONS}}"
labels="$(IFS='|'; echo "${programs[*]}|fuzz")"
cd "${build}"
ctest -L "^(${labels})\$" --output-on-failure -j"$(nproc)" --timeout 600
