#!/usr/bin/env bash
# Compares what two builds of the tool store: the same generated unit projects are made by
# both, and every block is exported by both tools from both files and must match byte for byte.
#   scripts/compare-exports.sh OLD_SHARERT NEW_SHARERT [ITEMS:SEED ...]
set -euo pipefail
old=$1 new=$2
shift 2
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(50:1 2000:7 20000:42)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for run in "${runs[@]}"; do
  n=${run%%:*} seed=${run##*:}
  "$old" project new "$dir/old.zky" --items "$n" --seed "$seed" >/dev/null
  "$new" project new "$dir/new.zky" --items "$n" --seed "$seed" >/dev/null
  blocks=$("$old" db tables "$dir/old.zky" -1)
  if [ "$blocks" != "$("$new" db tables "$dir/new.zky" -1)" ]; then
    echo "$n items, seed $seed: the block lists differ" >&2
    exit 1
  fi
  count=0
  for b in $blocks; do
    want=$("$old" db export "$dir/old.zky" "$b" --format csv | md5sum)
    for tool in "$old" "$new"; do
      for file in "$dir/old.zky" "$dir/new.zky"; do
        if [ "$want" != "$("$tool" db export "$file" "$b" --format csv | md5sum)" ]; then
          echo "$n items, seed $seed: block $b differs ($tool on $file)" >&2
          exit 1
        fi
      done
    done
    count=$((count + 1))
  done
  echo "$n items, seed $seed: $count blocks identical"
  rm -f "$dir/old.zky" "$dir/new.zky"
done
