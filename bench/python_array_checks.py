#!/usr/bin/env python3
"""The array checks of the Python package against the library's C per-call
time, per element, in one run.

usage: python_array_checks.py BENCHMARK_EXECUTABLE [--elements N] [--repetitions N] [--smoke]

Runs under an interpreter where `tovrak3_math` is installed (the wheel in a
virtual environment). Each repetition times check_abs and check_percent over
N elements (10^6 by default): a mixed corpus of 4,096 cases built like the
C benchmarks' (short decimals over many decades, measured values with binary
noise, equal pairs, far decades), repeated as they cycle through theirs;
right after, the C benchmarks absCheck/library/cached and
procCheck/library/cached (the same kind of corpus, cycled likewise), so that
load from other processes falls on both alike.
Times are CPU time; the medians are compared. Goal: per element at most 1.5
times the C per-call time.
"""
import argparse
import json
import statistics
import subprocess
import time

import numpy as np

import tovrak3_math as tm

GOAL = 1.5
TRANSLATE_BLOCK = 4096
SCALAR_CALLS = 20000
PERCENT_TOLERANCES = np.array([0.1, 0.25, 0.5, 1, 1.5, 2, 5, 10, 0.05, 0.001, 150])


def short_decimals(random, n):
    """Decimals of 1 to 5 significant digits between 1e-6 and 1e6."""
    digits = random.integers(1, 6, n)
    mantissa = random.integers(1, 10, n).astype(np.float64)
    for place in range(1, 5):
        more = digits > place
        mantissa[more] = mantissa[more] * 10 + random.integers(0, 10, more.sum())
    exponent = random.integers(0, 13, n) - 6 - (digits - 1)
    return np.where(exponent < 0, mantissa / 10.0 ** np.maximum(-exponent, 0), mantissa * 10.0 ** np.maximum(exponent, 0))


def tiled(arrays, n):
    """The corpus repeated to n elements, as the C benchmarks cycle through theirs."""
    return [np.resize(array, n) for array in arrays]


def mixed_corpus(n=4096, seed=77):
    random = np.random.default_rng(seed)
    reference = short_decimals(random, n)
    kind = random.integers(0, 8, n)
    noise = random.normal(0.0, 1e-3, n)
    measured = np.select([kind == 0, kind == 1, kind == 2],
                         [reference, short_decimals(random, n), reference * 1e200 * (1 + noise)],
                         reference * (1 + noise))
    norm_value = np.where(random.integers(0, 2, n) == 1, reference, short_decimals(random, n))
    tolerance = np.where(random.integers(0, 2, n) == 1, short_decimals(random, n),
                         PERCENT_TOLERANCES[random.integers(0, 11, n)])
    return norm_value, reference, measured, tolerance


def c_per_call(executable):
    command = [executable, "--benchmark_format=json", "--benchmark_min_time=0.5",
               "--benchmark_filter=^(absCheck/library/cached|procCheck/library/cached|translate/library/4096)$"]
    output = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout
    unit = {"ns": 1, "us": 1e3, "ms": 1e6}
    times = {entry["name"].split("/")[0]: entry["cpu_time"] * unit[entry["time_unit"]]
             for entry in json.loads(output)["benchmarks"]}
    times["translate"] /= TRANSLATE_BLOCK  # per sample
    return times


def per_scalar_call(function, arguments):
    """The same check one element per call, as the binding judged before arrays."""
    cases = list(zip(*(a[:SCALAR_CALLS].tolist() for a in arguments)))
    start = time.process_time()
    for case in cases:
        function(*case)
    return (time.process_time() - start) * 1e9 / len(cases)


def per_translated_sample(codes, out, blocks):
    start = time.process_time()
    for _ in range(blocks):
        tm.translate(10.0, codes, out=out)
    return (time.process_time() - start) * 1e9 / (blocks * codes.size)


def per_element(function, arguments, n):
    start = time.process_time()
    function(*arguments)
    return (time.process_time() - start) * 1e9 / n


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("executable")
    parser.add_argument("--elements", type=int, default=10**6)
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--smoke", action="store_true", help="report only; the goal decides nothing")
    options = parser.parse_args()

    norm_value, reference, measured, tolerance = tiled(mixed_corpus(), options.elements)
    abs_arguments = (measured, reference, tolerance)
    percent_arguments = (norm_value, reference, measured, tolerance)
    codes = np.random.default_rng(5).integers(0, 65536, TRANSLATE_BLOCK).astype(np.uint16)
    out = np.empty(TRANSLATE_BLOCK)
    names = ("absCheck", "procCheck", "translate")
    array_times, c_times, scalar_times = ({name: [] for name in names} for _ in range(3))
    for _ in range(options.repetitions):
        array_times["absCheck"].append(per_element(tm.check_abs, abs_arguments, options.elements))
        array_times["procCheck"].append(per_element(tm.check_percent, percent_arguments, options.elements))
        array_times["translate"].append(per_translated_sample(codes, out, max(1, options.elements // TRANSLATE_BLOCK)))
        scalar_times["absCheck"].append(per_scalar_call(tm.check_abs, abs_arguments))
        scalar_times["procCheck"].append(per_scalar_call(tm.check_percent, percent_arguments))
        for name, c_time in c_per_call(options.executable).items():
            c_times[name].append(c_time)

    median = {name: {kind: statistics.median(times[name]) for kind, times in
                     (("array", array_times), ("c", c_times), ("scalar", scalar_times)) if times[name]}
              for name in names}
    print("%d elements, %d repetitions, medians of CPU time" % (options.elements, options.repetitions))
    print("| check | Python, whole array, per element | C, per call | array / C | goal <= %.1fx "
          "| Python, one call per element |" % GOAL)
    print("|---|---|---|---|---|---|")
    all_met = True
    for name, label in (("absCheck", "check_abs"), ("procCheck", "check_percent")):
        figures = median[name]
        ratio = figures["array"] / figures["c"]
        all_met = all_met and ratio <= GOAL
        print("| %s | %.1f ns | %.1f ns | %.2fx | %s | %.0f ns |" % (
            label, figures["array"], figures["c"], ratio, "met" if ratio <= GOAL else "NOT met", figures["scalar"]))
    figures = median["translate"]
    print("\n| translate, %d samples a call | Python with out=, per sample | C, per sample | Python / C |"
          % TRANSLATE_BLOCK)
    print("|---|---|---|---|")
    print("| float64 | %.2f ns | %.2f ns | %.2fx |" % (figures["array"], figures["c"], figures["array"] / figures["c"]))
    return 0 if all_met or options.smoke else 1


if __name__ == "__main__":
    raise SystemExit(main())
