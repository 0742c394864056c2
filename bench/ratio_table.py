#!/usr/bin/env python3
"""Runs the benchmarks with repetitions and prints the medians as ratios.

usage: ratio_table.py BENCHMARK_EXECUTABLE [--profile CHECK_PROFILE] [--repetitions N] [--min-time S] [--smoke]

Every ratio compares medians taken in the same run, with the repetitions of
all benchmarks interleaved at random, so that load from other processes falls
on both sides of a ratio alike. Times are CPU time of the benchmark thread.
The checks run on two corpora: the unseen one, whose order no branch
predictor can learn (the headline), and the cached one of 4,096 cases cycled.
The percent check also runs on the unseen cases in runs of equal tolerances,
which shows what the tolerance's branches cost on unseen data.
With --profile and valgrind installed, callgrind also counts the library's
instructions and simulated branch misses per call, which load does not move.
The load average before and after the run is printed beside the figures.
"""
import argparse
import json
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile

CORPORA = (("unseen", "unseen: 2^17 cases, reshuffled every pass"), ("cached", "cached: 4,096 cases cycled"))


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


def callgrind_per_call(profile, check, corpus):
    """Instructions, conditional branches and simulated mispredictions of one call of the export."""
    with tempfile.TemporaryDirectory() as directory:
        out = os.path.join(directory, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--branch-sim=yes", "--toggle-collect=tovrak3Math_povCheck*",
                        f"--callgrind-out-file={out}", profile, check, corpus],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out) as f:
            text = f.read()
    events = re.search(r"^events: (.*)$", text, re.M).group(1).split()
    totals = dict(zip(events, map(int, re.search(r"^totals: (.*)$", text, re.M).group(1).split())))
    calls = 2 ** 17  # as check_profile makes them
    return totals["Ir"] / calls, totals["Bc"] / calls, totals["Bcm"] / calls


def load():
    return ", ".join(f"{value:.2f}" for value in os.getloadavg())


def processor():
    try:
        with open("/proc/cpuinfo") as f:
            names = re.findall(r"^model name\s*: (.*)$", f.read(), re.M)
        return f"{len(names)} x {names[0]}" if names else platform.processor()
    except OSError:
        return platform.processor()


def verdict(met):
    return "met" if met else "NOT met"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("executable")
    parser.add_argument("--profile", help="the check_profile program, for callgrind's counts per call")
    parser.add_argument("--repetitions", type=int, default=9)
    parser.add_argument("--min-time", type=float, default=0.2)
    parser.add_argument("--smoke", action="store_true", help="two short repetitions: proves the benchmarks run")
    args = parser.parse_args()
    if args.smoke:
        args.repetitions, args.min_time = 2, 0.01  # two: the median needs repetitions
    load_before = load()
    t = run(args.executable, args.repetitions, args.min_time)
    load_after = load()

    print(f"{processor()}; load average (1, 5, 15 min) {load_before} before, {load_after} after")
    print(f"medians of {args.repetitions} repetitions, CPU time")
    print()
    print("| check | corpus | library | reference | reference / library | goal |")
    print("|---|---|---|---|---|---|")
    for corpus, label in CORPORA:
        for name in ("absCheck", "procCheck"):
            library, reference = t[f"{name}/library/{corpus}"], t[f"{name}/reference/{corpus}"]
            speedup = reference / library
            goal = ""
            if corpus == "unseen" and name == "absCheck":
                goal = f">= 40x: {verdict(speedup >= 40)}"
            elif corpus == "unseen":
                goal = f"<= 20 ns and >= 15x: {verdict(library <= 20 and speedup >= 15)}"
            print(f"| {name} | {label} | {library:.1f} ns | {reference:.1f} ns | {speedup:.1f}x | {goal} |")
    for name in ("absCheck", "procCheck"):
        print(f"{name}: unseen / cached {t[f'{name}/library/unseen'] / t[f'{name}/library/cached']:.2f} (library), "
              f"{t[f'{name}/reference/unseen'] / t[f'{name}/reference/cached']:.2f} (reference)")
    grouped = t["procCheck/library/unseen-grouped-by-tolerance"]
    print(f"procCheck, the unseen cases in runs of equal tolerances: {grouped:.1f} ns, "
          f"{t['procCheck/library/unseen'] - grouped:.1f} ns less than unseen "
          "(the most that work on the tolerance's branches could save)")

    if args.profile and not args.smoke:
        print()
        if shutil.which("valgrind"):
            print("callgrind, the library per call (its branch simulation has no history: both corpora alike)")
            print()
            print("| check | corpus | instructions | conditional branches | mispredicted (simulated) |")
            print("|---|---|---|---|---|")
            for corpus, label in CORPORA:
                for name, check in (("absCheck", "abs"), ("procCheck", "proc")):
                    instructions, branches, misses = callgrind_per_call(args.profile, check, corpus)
                    print(f"| {name} | {corpus} | {instructions:.1f} | {branches:.1f} | {misses:.2f} |")
        else:
            print("valgrind not installed: no instruction counts")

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
