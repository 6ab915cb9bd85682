#!/usr/bin/env bash
# `sharert db import` against `sqlite3 .import` of the same CSV into a new database, and
# `sharert db export --format csv` against `sqlite3 -csv` of the same table: whole process
# against whole process, both commands of a pair timed in one hyperfine run, then the peak
# resident size of each (GNU time).
#
#   bench/cli/import_export.sh [ROWS...]        default: 1000 10000 100000 1000000
#
# Needs a release build (cmake --preset release && cmake --build --preset release); installs
# hyperfine, sqlite3 and GNU time from Debian when they are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tool=${SHARERT:-$root/build/release/sharert}
[ -x "$tool" ] || { echo "no tool at $tool: build the release preset first" >&2; exit 1; }
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v sqlite3 >/dev/null || missing+=(sqlite3)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000 1000000)

peak() {  # peak resident size in MB of a command
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null
  awk '{printf "%.1f", $1 / 1024}' "$work/rss"
}

summary() {  # name of a hyperfine JSON export -> median wall, mean user+sys of each command
  python3 - "$1" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
a, b = r
print(f"  ours:   median {a['median']*1000:8.1f} ms wall, {(a['user']+a['system'])*1000:8.1f} ms CPU")
print(f"  sqlite: median {b['median']*1000:8.1f} ms wall, {(b['user']+b['system'])*1000:8.1f} ms CPU")
print(f"  sqlite / ours: {b['median']/a['median']:.2f} wall, {(b['user']+b['system'])/(a['user']+a['system']):.2f} CPU")
PY
}

for n in "${sizes[@]}"; do
  csv=$work/t$n.csv
  "$here/make_csv.sh" "$n" > "$csv"
  mb=$(awk -v b="$(stat -c %s "$csv")" 'BEGIN {printf "%.1f", b / 1048576}')
  echo "== $n rows, CSV $mb MB"
  hyperfine -N --runs "$runs" --warmup 1 --style none --export-json "$work/import.json" \
    --prepare "rm -f $work/ours.kvd $work/sq.db" \
    -n "sharert db import" "$tool db import --create $work/ours.kvd T $csv" \
    -n "sqlite3 .import" "sqlite3 $work/sq.db '.import --csv $csv T'" >/dev/null
  echo "import"; summary "$work/import.json"
  rm -f "$work/ours.kvd" "$work/sq.db"
  echo "  peak RSS MB: ours $(peak "$tool" db import --create "$work/ours.kvd" T "$csv") (CSV $mb MB)," \
       "sqlite $(peak sqlite3 "$work/sq.db" ".import --csv $csv T")"
  hyperfine -N --runs "$runs" --warmup 1 --style none --export-json "$work/export.json" \
    --output pipe \
    -n "sharert db export" "$tool db export $work/ours.kvd T" \
    -n "sqlite3 -csv" "sqlite3 -csv $work/sq.db 'select * from T'" >/dev/null
  echo "export"; summary "$work/export.json"
  echo "  peak RSS MB: ours $(peak "$tool" db export "$work/ours.kvd" T)," \
       "sqlite $(peak sqlite3 -csv "$work/sq.db" 'select * from T')"
  rm -f "$csv" "$work/ours.kvd" "$work/sq.db"
done
