#!/usr/bin/env bash
# `sharert price calc` of a generated project against `sharert project check` of the same file,
# whole process against whole process, both in one hyperfine run, CPU counted over all threads
# (goal: price calc within 2x of project check). Priced twice: from the sample information-price
# files (--files) and from the sample quota library's monthly prices (--periods, through a
# registry); each run prices a fresh copy and saves it.
#
#   bench/cli/price_calc.sh [ITEMS]        # 100000 by default
#
# Needs a release build (cmake --preset release && cmake --build --preset release, which puts
# the reference plug-in in CalPlugIns/ beside the tool) and hyperfine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tool=${SHARERT:-$root/build/release/sharert}
[ -x "$tool" ] || { echo "no tool at $tool: build the release preset first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/deps.sh installs it)" >&2; exit 1; }
items=${1:-100000}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" lib new-sample "$work/libs" --items 3 >/dev/null
"$tool" lib registry add "$work/libs/10010101.dek" --xml "$work/DekSetup.xml" >/dev/null
"$tool" project new "$work/p0.Zky4" --items "$items" >/dev/null
echo "== a project of $items items ($(stat -c %s "$work/p0.Zky4") bytes)"

compare() {  # NAME ARGS...: price calc with ARGS against project check
  local name=$1
  shift
  cat > "$work/price.sh" <<SH
#!/bin/sh
exec "$tool" price calc "$work/p.Zky4" $* >/dev/null
SH
  cat > "$work/check.sh" <<SH
#!/bin/sh
exec "$tool" project check "$work/p0.Zky4" >/dev/null
SH
  chmod +x "$work/price.sh" "$work/check.sh"
  cp "$work/p0.Zky4" "$work/p.Zky4"
  "$work/price.sh"  # fails loudly before any timing
  hyperfine -N --runs "$runs" --warmup 1 --style none --export-json "$work/r.json" \
    --prepare "cp $work/p0.Zky4 $work/p.Zky4" \
    -n "price calc $name" "$work/price.sh" \
    -n "project check" "$work/check.sh" >/dev/null
  python3 - "$work/r.json" "$name" <<'PY'
import json, sys
a, b = json.load(open(sys.argv[1]))["results"]
for r, n in ((a, "price calc " + sys.argv[2]), (b, "project check")):
    print(f"  {n:22s} median {r['median']*1000:8.1f} ms wall, {(r['user']+r['system'])*1000:8.1f} ms CPU (all threads)")
print(f"  price calc / project check: {a['median']/b['median']:.2f} wall, "
      f"{(a['user']+a['system'])/(b['user']+b['system']):.2f} CPU (goal: <= 2)")
PY
}

compare "--files" --files "$work/libs/xxj202003.xxj:1,$work/libs/xxj2020q2.xxj:3"
compare "--periods" --periods "2019年01期-2019年12期:1,2020年01期-2020年12期:2" --xml "$work/DekSetup.xml"
