#!/usr/bin/env bash
# Whether the tool's project commands cost time and memory in proportion to the project:
# each command on generated projects of several sizes, CPU time (user + system, all threads)
# and peak resident size from GNU time, the median of RUNS runs.
#
#   bench/cli/linear.sh [ITEMS...]        default: 1000 10000 100000
#
# Needs a release build (cmake --preset release && cmake --build --preset release); installs
# GNU time from Debian when it is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tool=${SHARERT:-$root/build/release/sharert}
[ -x "$tool" ] || { echo "no tool at $tool: build the release preset first" >&2; exit 1; }
if [ ! -x /usr/bin/time ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null
fi
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)

measure() {  # label, command... -> "label  cpu_ms  peak_MB" (medians)
  local label=$1
  shift
  local cpus=() peaks=()
  for ((r = 0; r < runs; r++)); do
    rm -f "$work/out.db"
    /usr/bin/time -f '%U %S %M' -o "$work/t" "$@" >/dev/null
    read -r u s m <"$work/t"
    cpus+=("$(awk -v u="$u" -v s="$s" 'BEGIN{printf "%.0f", (u + s) * 1000}')")
    peaks+=("$m")
  done
  local cpu peak
  cpu=$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  peak=$(printf '%s\n' "${peaks[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  printf '  %-28s %8s ms CPU %8.1f MB peak\n' "$label" "$cpu" "$(awk -v m="$peak" 'BEGIN{print m / 1024}')"
}

for n in "${sizes[@]}"; do
  p="$work/p$n.Zky4"
  echo "$n items:"
  measure "project new" "$tool" project new "$p" --items "$n" --seed 1 --force
  echo "  file: $(stat -c %s "$p") bytes"
  measure "project info" "$tool" project info "$p"
  measure "project tree --depth 1" "$tool" project tree "$p" --depth 1
  measure "project check" "$tool" project check "$p"
  measure "project export-sqlite" "$tool" project export-sqlite "$p" "$work/out.db"
done
