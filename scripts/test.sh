#!/usr/bin/env bash
# Builds the library, the tool and the tests with ASan, UBSan and LeakSanitizer and runs the
# whole suite (the fuzz targets replay their seeds in it); then builds the project file tests
# with ThreadSanitizer and runs the ones that load and save on two threads.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Paths relative to the checkout, so that clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$PWD"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -j "$(nproc)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)"
ctest --preset tsan -j "$(nproc)"
