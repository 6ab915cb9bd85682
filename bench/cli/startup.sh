#!/usr/bin/env bash
# Start-up of the tool as a whole process: `sharert --version` against `sqlite3 --version`,
# both in one hyperfine run (shell off, warm-up first). The tool must stay under 1.5 times
# sqlite3: its argument parser builds the whole command tree before it looks at the words.
#
#   bench/cli/startup.sh
#
# Needs a release build (cmake --preset release && cmake --build --preset release); installs
# hyperfine and sqlite3 from Debian when they are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tool=${SHARERT:-$root/build/release/sharert}
[ -x "$tool" ] || { echo "no tool at $tool: build the release preset first" >&2; exit 1; }
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v sqlite3 >/dev/null || missing+=(sqlite3)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-json "$work/r.json" \
  "$tool --version" "sqlite3 --version" >&2
python3 - "$work/r.json" <<'PY'
import json, sys
a, b = json.load(open(sys.argv[1]))["results"]
print(f"sharert --version: mean {a['mean']*1000:.2f} ms, median {a['median']*1000:.2f} ms")
print(f"sqlite3 --version: mean {b['mean']*1000:.2f} ms, median {b['median']*1000:.2f} ms")
print(f"sharert / sqlite3: {a['mean']/b['mean']:.2f} (mean), {a['median']/b['median']:.2f} (median)")
PY
