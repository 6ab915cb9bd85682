#!/usr/bin/env bash
# Builds a release of the tool and runs `sharert demo`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target sharert_tool
build/release/sharert demo "$@"
