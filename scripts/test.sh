#!/usr/bin/env bash
# Builds the library, the tool and the tests with ASan, UBSan and LeakSanitizer and runs the
# whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan -j "$(nproc)"
