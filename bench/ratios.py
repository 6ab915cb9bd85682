#!/usr/bin/env python3
"""Runs a benchmark program several times and prints, for each pair NAME:BASELINE, the ratio
of their median CPU times within each run (numerator and baseline always from the same run),
then the min / median / max of those ratios over the runs.

  bench/ratios.py [--runs 3] PROGRAM PAIR... [-- BENCHMARK-ARGS...]

PAIR is "NAME:BASELINE" with the benchmark names as the program reports them (the run's
repetitions are aggregated: give --benchmark_repetitions in BENCHMARK-ARGS), optionally
followed by a goal for the median ratio, "<=X" or ">=X"; the exit status is 1 when a goal is
missed."""
import json, re, statistics, subprocess, sys

args = sys.argv[1:]
runs = 3
if args[:1] == ["--runs"]:
    runs, args = int(args[1]), args[2:]
extra = []
if "--" in args:
    i = args.index("--")
    args, extra = args[:i], args[i + 1:]
program, pairs, goals = args[0], [], {}
for a in args[1:]:
    m = re.fullmatch(r"([^:]+):(.+?)(?:(<=|>=)([0-9.]+))?", a)
    if not m:
        sys.exit(f"ratios.py: bad pair {a!r}")
    pairs.append([m.group(1), m.group(2)])
    if m.group(3):
        goals[(m.group(1), m.group(2))] = (m.group(3), float(m.group(4)))
names = {n for p in pairs for n in p}
flt = "^(" + "|".join(sorted({n.split("/")[0] for n in names})) + ")(/|$)"
ratios = {tuple(p): [] for p in pairs}
for run in range(runs):
    out = subprocess.run([program, "--benchmark_format=json", "--benchmark_filter=" + flt] + extra,
                         check=True, capture_output=True, text=True).stdout
    med = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            med[b["run_name"]] = b["cpu_time"]
        elif "aggregate_name" not in b:
            med.setdefault(b["run_name"], b["cpu_time"])
    line = []
    for p in pairs:
        r = med[p[0]] / med[p[1]]
        ratios[tuple(p)].append(r)
        line.append(f"{p[0]} {med[p[0]]:.2f} / {p[1]} {med[p[1]]:.2f} = {r:.2f}")
    print(f"run {run + 1}: " + "; ".join(line), flush=True)
missed = False
for p, rs in ratios.items():
    med = statistics.median(rs)
    verdict = ""
    if p in goals:
        op, x = goals[p]
        met = med <= x if op == "<=" else med >= x
        missed |= not met
        verdict = f"; goal {op} {x:g}: {'met' if met else 'MISSED'}"
    print(f"{p[0]} / {p[1]}: min {min(rs):.2f}, median {med:.2f}, max {max(rs):.2f} ({len(rs)} runs){verdict}")
sys.exit(1 if missed else 0)
