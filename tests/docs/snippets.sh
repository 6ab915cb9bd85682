#!/usr/bin/env bash
# Compiles and runs every ```cpp block of README.md and docs/*.md as a program of its own,
# against the library of this build, so that what the documents show cannot drift from what
# the library does. Usage: snippets.sh SOURCE_DIR LIBRARY_DIR WORK_DIR [compiler flags...]
set -euo pipefail
src=$1 libdir=$2 work=$3
shift 3
cxx=${CXX:-c++}
rm -rf "$work"
mkdir -p "$work"
count=0 failed=0
for md in "$src"/README.md "$src"/docs/*.md; do
  # One file per block: NAME-N.cpp, N counting the blocks of the document from 1.
  base=$(basename "$md" .md)
  awk -v out="$work/$base" '
    /^```cpp[[:space:]]*$/ { n++; inside = 1; file = out "-" n ".cpp"; printf "" > file; next }
    /^```/ && inside { inside = 0; close(file); next }
    inside { print >> file }
  ' "$md"
done
for snippet in "$work"/*.cpp; do
  [ -e "$snippet" ] || continue
  count=$((count + 1))
  name=$(basename "$snippet" .cpp)
  run="$work/$name.run"
  mkdir -p "$run"
  if ! "$cxx" -std=c++20 "$@" -I"$src" "$snippet" -L"$libdir" -Wl,-rpath,"$libdir" -lsharert -pthread \
       -o "$run/snippet" 2>"$run/compile.log"; then
    echo "FAILED to compile $name (from ${name%-*}.md):"
    cat "$run/compile.log"
    failed=$((failed + 1))
    continue
  fi
  if ! (cd "$run" && ./snippet >"$run/out.log" 2>&1); then
    echo "FAILED to run $name:"
    cat "$run/out.log"
    failed=$((failed + 1))
    continue
  fi
  echo "ok $name"
done
echo "$((count - failed)) passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$count" -gt 0 ]
