#!/usr/bin/env bash
# Installs what the programs and the tests need, builds everything, and runs every test; then builds
# the tests below the windows again with the address and undefined-behaviour sanitizers and runs
# them (scripts/sanitizer-tests.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --tests
scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)" --timeout 600)
scripts/sanitizer-tests.sh
