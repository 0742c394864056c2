#!/usr/bin/env python3
"""Runs the benchmarks with repetitions and prints the medians as ratios.

usage: ratio_table.py BENCHMARK_EXECUTABLE [--repetitions N] [--min-time S] [--smoke]

Every ratio compares medians taken in the same run, with the repetitions of
all benchmarks interleaved at random, so that load from other processes falls
on both sides of a ratio alike. Times are CPU time of the benchmark thread.
"""
import argparse
import json
import subprocess
import sys


def run(executable, repetitions, min_time):
    command = [
        executable,
        "--benchmark_format=json",
        f"--benchmark_repetitions={repetitions}",
        f"--benchmark_min_time={min_time}",
        "--benchmark_enable_random_interleaving=true",
        "--benchmark_report_aggregates_only=true",
    ]
    output = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout
    medians = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            medians[entry["run_name"]] = entry["cpu_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[entry["time_unit"]]
    return medians


def verdict(met):
    return "met" if met else "NOT met"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("executable")
    parser.add_argument("--repetitions", type=int, default=9)
    parser.add_argument("--min-time", type=float, default=0.2)
    parser.add_argument("--smoke", action="store_true", help="two short repetitions: proves the benchmarks run")
    args = parser.parse_args()
    if args.smoke:
        args.repetitions, args.min_time = 2, 0.01  # two: the median needs repetitions
    t = run(args.executable, args.repetitions, args.min_time)

    print(f"medians of {args.repetitions} repetitions, CPU time")
    print()
    print("| check | library | reference | reference / library | goal |")
    print("|---|---|---|---|---|")
    for name, goal in (("absCheck", 30), ("procCheck", 15)):
        library, reference = t[f"{name}/library"], t[f"{name}/reference"]
        speedup = reference / library
        print(f"| {name} | {library:.1f} ns | {reference:.1f} ns | {speedup:.1f}x "
              f"| >= {goal}x: {verdict(speedup >= goal)} |")
    print()
    print("| translation | samples | library | memcpy of output | scalar -O2 | library / memcpy | scalar / library | goals |")
    print("|---|---|---|---|---|---|---|---|")
    for name in ("translate", "translateFloat"):
        for samples in (4096, 65536, 16777216):
            library = t[f"{name}/library/{samples}"]
            memcpy = t[f"{name}/memcpy/{samples}"]
            scalar = t[f"{name}/scalar/{samples}"]
            goals = []
            if name == "translate":
                limit = 1.0 if samples == 16777216 else 1.3
                goals.append(f"/memcpy <= {limit}: {verdict(library / memcpy <= limit)}")
            elif samples == 16777216:
                goals.append(f"/memcpy <= 0.5: {verdict(library / memcpy <= 0.5)}")
            if samples != 16777216:
                goals.append(f"speed-up >= 2: {verdict(scalar / library >= 2)}")
            print(f"| {name} | {samples} | {library / 1e3:.2f} us | {memcpy / 1e3:.2f} us | {scalar / 1e3:.2f} us "
                  f"| {library / memcpy:.2f} | {scalar / library:.2f} | {'; '.join(goals)} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
