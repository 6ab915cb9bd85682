#!/usr/bin/env bash
# `sharert db import-mdb` of every table of an Access file into a new container, against
# `mdb-export` of the same tables to CSV: whole process against whole process (ours: the
# tool and its reader child; theirs: one mdb-export per table, as a script would run them),
# both timed in one hyperfine run, CPU counted over all processes; then the peak resident size.
#
#   bench/exchange/import_mdb.sh [ACCESS-FILE...]
#       default: nwind.mdb and ASampleDatabase.accdb of ../shared/testdata/access
#
# Needs a release build (cmake --preset release && cmake --build --preset release) and
# mdbtools and hyperfine (scripts/deps.sh installs them).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tool=${SHARERT:-$root/build/release/sharert}
[ -x "$tool" ] || { echo "no tool at $tool: build the release preset first" >&2; exit 1; }
for p in hyperfine mdb-export mdb-tables; do
  command -v "$p" >/dev/null || { echo "$p is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
data=${SHARERT_TESTDATA:-$root/../shared/testdata}/access
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$data/nwind.mdb" "$data/ASampleDatabase.accdb")
runs=${RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for f in "${files[@]}"; do
  [ -f "$f" ] || { echo "no file $f" >&2; exit 1; }
  # The tables a container can hold (block names are GBK: nwind.mdb's "Umsätze" is left out
  # on both sides), then the export side as a script: one mdb-export per table, to CSV.
  mdb-tables -1 "$f" | python3 -c 'import sys
for l in sys.stdin.read().splitlines():
    try: l.encode("gbk"); print(l)
    except UnicodeEncodeError: pass' > "$work/tables"
  list=$(paste -sd, "$work/tables")
  cat > "$work/export.sh" <<SH
#!/bin/sh
while IFS= read -r t; do mdb-export "$f" "\$t" > "$work/out.csv"; done < "$work/tables"
SH
  cat > "$work/ours.sh" <<SH
#!/bin/sh
exec "$tool" db import-mdb --create --tables "$list" "$work/ours.kvd" "$f" >/dev/null
SH
  chmod +x "$work/export.sh" "$work/ours.sh"
  echo "== $(basename "$f"): $(wc -l < "$work/tables") tables, $(stat -c %s "$f") bytes"
  hyperfine -N --runs "$runs" --warmup 1 --style none --export-json "$work/r.json" \
    --prepare "rm -f $work/ours.kvd" \
    -n "sharert db import-mdb" "$work/ours.sh" \
    -n "mdb-export (all tables)" "$work/export.sh" >/dev/null
  python3 - "$work/r.json" <<'PY'
import json, sys
a, b = json.load(open(sys.argv[1]))["results"]
for r, n in ((a, "ours"), (b, "mdb-export")):
    print(f"  {n:10s} median {r['median']*1000:8.1f} ms wall, {(r['user']+r['system'])*1000:8.1f} ms CPU (all processes)")
print(f"  mdb-export / ours: {b['median']/a['median']:.2f} wall, {(b['user']+b['system'])/(a['user']+a['system']):.2f} CPU")
PY
  rm -f "$work/ours.kvd"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M -o "$work/rss" "$work/ours.sh"
    echo "  peak RSS of the tool: $(awk '{printf "%.1f", $1 / 1024}' "$work/rss") MB"
  fi
done
