#!/usr/bin/env bash
# `sharert pm price --jobs 2` against `--jobs 1` on a sample construction project of UNITS
# unit projects (200 by default), wall time of the whole process, both in one hyperfine run.
# Every run prices and saves a fresh copy of the same file, from an information-price file
# with a price for every resource of the first unit project. Goal: --jobs 2 at least 1.7x
# faster (the median of the runs); exits 1 when it is missed.
#
#   bench/cli/pm_price_jobs.sh [UNITS]
#
# Needs a release build (cmake --preset release && cmake --build --preset release); installs
# hyperfine from Debian when it is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tool=${SHARERT:-$root/build/release/sharert}
[ -x "$tool" ] || { echo "no tool at $tool: build the release preset first" >&2; exit 1; }
if ! command -v hyperfine >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq hyperfine >/dev/null
fi

units=${1:-200}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$tool" pm new site0.Zkg4 --units "$units" --seed 1 >/dev/null
"$tool" pm extract-unit site0.Zkg4 3 u.Zky4 >/dev/null
"$tool" db export u.Zky4 TGLJHZ | awk -F, 'NR == 1 {print "GLJBH,GLJMC,DW,XXDJ"; next} {print $1 ",材料,t,5.5"}' > p.csv
"$tool" price file new a.xxj --start 2020-03-01 --end 2020-03-31 --dek 10010101 p.csv >/dev/null
echo "== pm price of $units unit projects ($(stat -c %s site0.Zkg4) bytes), $(nproc) processors"
hyperfine -N --runs "$runs" --warmup 1 --style none --export-json jobs.json \
  --prepare "cp site0.Zkg4 site.Zkg4" \
  -n "jobs 1" "$tool pm price site.Zkg4 --files a.xxj --jobs 1" \
  -n "jobs 2" "$tool pm price site.Zkg4 --files a.xxj --jobs 2" >/dev/null
python3 - jobs.json <<'PY'
import json, sys
one, two = json.load(open(sys.argv[1]))["results"]
for r in (one, two):
    print(f"  {r['command']}: median {r['median']*1000:8.1f} ms wall, {(r['user']+r['system'])*1000:8.1f} ms CPU")
ratio = one["median"] / two["median"]
print(f"  jobs 1 / jobs 2: {ratio:.2f} wall (goal >= 1.7)")
sys.exit(0 if ratio >= 1.7 else 1)
PY
