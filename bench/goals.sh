#!/usr/bin/env bash
# Measures every speed goal of docs/performance.md that is a ratio against a baseline in the
# same run: each program runs RUNS times (3 by default) with 3 repetitions, and a goal is
# judged on the median of the per-run ratios of median CPU time (all threads). Prints one
# line per goal and exits 1 when any is missed. The whole-process goals of the tool against
# sqlite3 are measured by bench/cli/import_export.sh, `price calc` against `project check` by
# bench/cli/price_calc.sh, and `pm price --jobs 2` against `--jobs 1` by bench/cli/pm_price_jobs.sh.
#
#   cmake --preset release && cmake --build --preset release
#   bench/goals.sh [BUILD_DIR]          # build/release by default
set -uo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/release}/bench"
runs="${RUNS:-3}"
r() { bench/ratios.py --runs "$runs" "$@"; }
status=0
pt=process_time
rt=process_time/real_time

r "$bin/bench_matrix" \
  "BM_Matrix_SaveToStream/0/$pt:BM_Memcpy_SameBytes/0/$pt<=4" \
  "BM_Matrix_LoadFromStream/0/$pt:BM_Memcpy_SameBytes/0/$pt<=3" \
  -- --benchmark_min_time=0.5 --benchmark_repetitions=3 || status=1

r "$bin/bench_filedb" \
  "BM_Put/$pt:BM_Isal1_Compress/$pt<=1.2" \
  "BM_Get/$pt:BM_Libdeflate_Expand/1/$pt<=1.2" \
  -- --benchmark_min_time=0.5 --benchmark_repetitions=3 || status=1

pairs=()
for n in 2000 20000 100000; do
  pairs+=("BM_SQLite_Save/$n/$rt:BM_Ours_Save/$n/$rt>=2.5"
          "BM_SQLite_Load/$n/$rt:BM_Ours_Load/$n/$rt>=2"
          "BM_Report_Save/$n/$rt:BM_SQLite_Save/$n/$rt<=1.3")
done
pairs+=("BM_Ours_Summary/100000/$rt:BM_Ours_Load/100000/$rt<=0.05")
r "$bin/bench_projectfile" "${pairs[@]}" \
  -- --benchmark_min_time=0.5 --benchmark_repetitions=3 || status=1

pairs=()
for n in 2000 20000 100000; do pairs+=("BM_Command/$n/$rt:BM_DoClone/$n/$rt<=2"); done
pairs+=("BM_CommandPartial/100000/$rt:BM_DoClone/100000/$rt<=0.3")
r "$bin/bench_project" "${pairs[@]}" \
  -- --benchmark_min_time=0.5 --benchmark_repetitions=3 || status=1

pairs=()
for n in 20 200 1000; do pairs+=("BM_OpenChangeOneSave/$n/$pt:BM_CopyBytesPlusOneUnit/$n/$pt<=1.5"); done
r "$bin/bench_pm" "${pairs[@]}" \
  -- --benchmark_min_time=0.3 --benchmark_repetitions=3 || status=1

pairs=()
for n in 5000 10000 20000; do
  pairs+=("BM_ByPeriods/$n/$pt:BM_PeriodsLoop/$n/$pt<=1.5"
          "BM_ByFilesAveraging/$n/$pt:BM_FilesLoop/$n/$pt<=1.5")
done
r "$bin/bench_pricing" "${pairs[@]}" \
  -- --benchmark_min_time=0.5 --benchmark_repetitions=3 || status=1

exit $status
