#!/usr/bin/env python3
"""The array checks of the Python package against a single-thread C loop over
the same arrays, per element, in one run.

usage: python_array_checks.py BENCHMARK_EXECUTABLE [--elements N] [--repetitions N] [--smoke]

Runs under an interpreter where `tovrak3_math` is installed (the wheel in a
virtual environment). The data: a mixed corpus of 4,096 cases built like the
C benchmarks' (short decimals over many decades, measured values with binary
noise, equal pairs, far decades), repeated to N elements (4*10^6 by
default). Each repetition times, one after the other over the same arrays:

  - check_abs and check_percent with the default threads (every core the
    process may use) and with threads=1, each call making its result arrays
    as a user's call does;
  - the C loop: the package's compiled loop (the library's export once per
    element, the NaN rule) called once over the whole arrays on the calling
    thread, writing into result arrays made once and reused, as a C program
    keeps its buffers;
  - a check per element from Python, a translation of 4,096 samples with
    out=, and the C benchmarks absCheck/library/cached, procCheck/library/cached
    and translate/library/4096 (the library's per-call time on data in the
    processor's caches), for the record.

Times are wall-clock (the threads' work overlaps); the medians are compared.
Beside them, the cores the default threads kept busy on average (the
process's processor time over the wall time): near 1 on two cores means
that another process held the other.
Goals: the default threads take at most 0.8 times the C loop's time per
element when the process may use two cores or more, threads=1 at most 1.5
times. The load average is printed before and after: on a shared machine the
threads' figures are only as good as the cores that were free.
"""
import argparse
import json
import os
import statistics
import subprocess
import time

import numpy as np

import tovrak3_math as tm
from tovrak3_math import _array_loops, _threads

ONE_THREAD_GOAL = 1.5
THREADS_GOAL = 0.8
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


def per_element(function, arguments, n, **keywords):
    """(wall time per element in ns, cores busy on average: processor time
    over wall time)."""
    start, processor = time.perf_counter(), time.process_time()
    function(*arguments, **keywords)
    wall = time.perf_counter() - start
    return wall * 1e9 / n, (time.process_time() - processor) / wall


class CLoops:
    """The package's compiled loops over whole contiguous float64 arrays on
    the calling thread, into result arrays made once: a plain C loop over the
    same arrays."""

    def __init__(self, n):
        self.loops = _array_loops.loops()
        self.passed = np.zeros(n, np.bool_)
        self.deviation = np.zeros(n)
        self.tolerance_text = np.zeros(n, _array_loops.TEXT_DTYPE)
        self.deviation_text = np.zeros(n, _array_loops.TEXT_DTYPE)

    @staticmethod
    def _operands(arrays):
        arguments = []
        for array in arrays:
            assert array.flags.c_contiguous
            arguments += (array.ctypes.data, array.strides[0])
        return arguments

    def check_abs(self, measured, reference, tolerance):
        self.loops.check_abs(self.loops.check_abs_export, measured.size,
                             *self._operands((measured, reference, tolerance, self.passed, self.deviation)))

    def check_percent(self, norm_value, reference, measured, tolerance):
        self.loops.check_percent(self.loops.check_percent_export, measured.size, *self._operands(
            (norm_value, reference, measured, tolerance, self.passed, self.tolerance_text, self.deviation_text)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("executable")
    parser.add_argument("--elements", type=int, default=4 * 10**6)
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--smoke", action="store_true", help="report only; the goals decide nothing")
    options = parser.parse_args()

    norm_value, reference, measured, tolerance = tiled(mixed_corpus(), options.elements)
    arguments = {"absCheck": (measured, reference, tolerance), "procCheck": (norm_value, reference, measured, tolerance)}
    functions = {"absCheck": tm.check_abs, "procCheck": tm.check_percent}
    c_loops = CLoops(options.elements)
    c_functions = {"absCheck": c_loops.check_abs, "procCheck": c_loops.check_percent}
    codes = np.random.default_rng(5).integers(0, 65536, TRANSLATE_BLOCK).astype(np.uint16)
    out = np.empty(TRANSLATE_BLOCK)
    names = ("absCheck", "procCheck", "translate")
    kinds = ("threads", "one", "c_loop", "c", "scalar", "cores")
    times = {kind: {name: [] for name in names} for kind in kinds}
    cores = _threads.usable_cores()
    # Untimed once: the library loaded, the C loop's result arrays written.
    for name in ("absCheck", "procCheck"):
        functions[name](*arguments[name])
        c_functions[name](*arguments[name])
    load_before = os.getloadavg()[0]
    for _ in range(options.repetitions):
        for name in ("absCheck", "procCheck"):
            wall, cores_busy = per_element(functions[name], arguments[name], options.elements)
            times["threads"][name].append(wall)
            times["cores"][name].append(cores_busy)
            times["one"][name].append(per_element(functions[name], arguments[name], options.elements, threads=1)[0])
            times["c_loop"][name].append(per_element(c_functions[name], arguments[name], options.elements)[0])
            times["scalar"][name].append(per_scalar_call(functions[name], arguments[name]))
        times["one"]["translate"].append(per_translated_sample(codes, out, max(1, options.elements // TRANSLATE_BLOCK)))
    load_after = os.getloadavg()[0]
    # The C benchmarks, for the record, after the interleaved runs: run
    # between them, that program's memory left the next threaded
    # check_percent call at 1.4 times the C loop instead of 0.66 times.
    for _ in range(options.repetitions):
        for name, c_time in c_per_call(options.executable).items():
            times["c"][name].append(c_time)

    median = {kind: {name: statistics.median(values) for name, values in by_name.items() if values}
              for kind, by_name in times.items()}
    print("%d elements, %d repetitions, medians of wall time; %d usable cores; load average %.2f before, %.2f after"
          % (options.elements, options.repetitions, cores, load_before, load_after))
    print("| check | Python, default threads | Python, threads=1 | C loop, one thread | default / C "
          "(goal <= %.1fx) | threads=1 / C (goal <= %.1fx) | Python, one call per element "
          "| C benchmark, per call, cached | cores busy, default threads |" % (THREADS_GOAL, ONE_THREAD_GOAL))
    print("|---|---|---|---|---|---|---|---|---|")
    all_met = True
    for name, label in (("absCheck", "check_abs"), ("procCheck", "check_percent")):
        c_loop = median["c_loop"][name]
        threads_ratio, one_ratio = median["threads"][name] / c_loop, median["one"][name] / c_loop
        threads_met = threads_ratio <= THREADS_GOAL if cores >= 2 else None
        one_met = one_ratio <= ONE_THREAD_GOAL
        all_met = all_met and threads_met is not False and one_met
        print("| %s | %.1f ns | %.1f ns | %.1f ns | %.2fx %s | %.2fx %s | %.0f ns | %.1f ns | %.2f |" % (
            label, median["threads"][name], median["one"][name], c_loop,
            threads_ratio, {True: "met", False: "NOT met", None: "(one core)"}[threads_met],
            one_ratio, "met" if one_met else "NOT met", median["scalar"][name], median["c"][name],
            median["cores"][name]))
    print("\n| translate, %d samples a call | Python with out=, per sample | C, per sample | Python / C |"
          % TRANSLATE_BLOCK)
    print("|---|---|---|---|")
    print("| float64 | %.2f ns | %.2f ns | %.2fx |" % (median["one"]["translate"], median["c"]["translate"],
                                                     median["one"]["translate"] / median["c"]["translate"]))
    return 0 if all_met or options.smoke else 1


if __name__ == "__main__":
    raise SystemExit(main())
