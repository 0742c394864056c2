#!/usr/bin/env python3
"""Speed and memory of the command line on big inputs, each run a child process.

    bench/command_line_streaming.py PYTHON [--rows 1000000] [--capture-mib 512] [--repetitions 3] [--smoke]

PYTHON is an interpreter with the package installed (a virtual environment's
bin/python). In the same run, interleaved:
  - `tovrak3-math check-abs` over a CSV of ROWS measurements (name,
    measured, reference, tolerance; drawn with a fixed seed), into a file;
  - the yardstick: Python's csv module reading the same file and converting
    its three numbers per row with float(), in a child process of its own;
  - `tovrak3-math translate` of a capture of CAPTURE_MIB MiB to .npy.
Each child's wall time and peak resident memory (getrusage of that child,
through os.wait4) are printed. Goals: check-abs takes at most twice the
yardstick's time (medians), and no run of the command line peaks at 256 MB
or more. Exit 1 when a goal is missed (with --smoke the time is not a goal,
memory is).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

MEMORY_GOAL_BYTES = 256 * 10**6
TIME_GOAL_RATIO = 2.0

YARDSTICK = """
import csv, sys
with open(sys.argv[1], newline="") as f:
    rows = csv.reader(f)
    header = next(rows)
    columns = [header.index(name) for name in ("measured", "reference", "tolerance")]
    for row in rows:
        values = [float(row[i]) for i in columns]
"""


def write_measurements(path, rows, seed=1):
    """Readings as an instrument log writes them: the reference at three
    decimals, the reading at full precision, a few tolerances."""
    import numpy as np

    random = np.random.default_rng(seed)
    names = ["U_out_%d" % i for i in range(97)]
    with open(path, "w") as f:
        f.write("name,measured,reference,tolerance\n")
        for start in range(0, rows, 100000):
            count = min(100000, rows - start)
            reference = np.round(random.uniform(-10, 10, count), 3)
            measured = reference + random.normal(0, 0.001, count)
            tolerance = random.choice([0.001, 0.002, 0.005, 0.01], count)
            f.write("".join("%s,%r,%r,%r\n" % (names[(start + i) % 97], m, r, t) for i, (m, r, t) in enumerate(
                zip(measured.tolist(), reference.tolist(), tolerance.tolist()))))


def write_capture(path, mebibytes, seed=2):
    import numpy as np

    random = np.random.default_rng(seed)
    with open(path, "wb") as f:
        for _ in range(mebibytes):
            f.write(random.integers(0, 65536, 1 << 19, dtype=np.uint16).astype("<u2").tobytes())


def child(argv):
    """(wall seconds, peak resident bytes, exit status) of one child process."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status) if hasattr(os, "waitstatus_to_exitcode") else status >> 8
    stderr = process.stderr.read().decode()
    process.stderr.close()
    return elapsed, usage.ru_maxrss * 1024, process.returncode, stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("python", help="interpreter with tovrak3_math installed")
    parser.add_argument("--rows", type=int, default=10**6)
    parser.add_argument("--capture-mib", type=int, default=512)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--smoke", action="store_true", help="no goal for the time (a busy machine); memory counts")
    parser.add_argument("--folder", help="where to put the data (default: a temporary folder)")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(dir=options.folder) as folder:
        measurements = os.path.join(folder, "measurements.csv")
        capture = os.path.join(folder, "capture.bin")
        # In a child: a child's peak memory counts its parent's at the fork,
        # so this process stays small.
        subprocess.run([options.python, __file__, "--write-data", measurements, str(options.rows), capture,
                        str(options.capture_mib)], check=True)
        command = [options.python, "-m", "tovrak3_math"]
        runs = {"yardstick": [], "check-abs": [], "translate": []}
        for _ in range(options.repetitions):
            runs["yardstick"].append(child([options.python, "-c", YARDSTICK, measurements]))
            runs["check-abs"].append(child(command + ["check-abs", measurements, "-o", os.path.join(folder, "v.csv")]))
            runs["translate"].append(child(command + ["translate", capture, "--full-scale", "10",
                                                      "-o", os.path.join(folder, "volts.npy")]))
            os.unlink(os.path.join(folder, "volts.npy"))
        failures = []
        for name, results in runs.items():
            statuses = {status for _, _, status, _ in results}
            expected = {0, 1} if name == "check-abs" else {0}
            if not statuses <= expected:
                failures.append("%s exited with %s: %s" % (name, statuses, results[0][3].strip()))
        print("input: %d rows, %d bytes of CSV; capture of %d MiB; %d repetitions, interleaved"
              % (options.rows, os.path.getsize(measurements), options.capture_mib, options.repetitions))
        print("%-10s %10s %10s %14s" % ("run", "median s", "min s", "peak RSS MB"))
        for name, results in runs.items():
            times = [elapsed for elapsed, _, _, _ in results]
            peak = max(rss for _, rss, _, _ in results)
            print("%-10s %10.3f %10.3f %14.1f" % (name, statistics.median(times), min(times), peak / 1e6))
            if name != "yardstick" and peak >= MEMORY_GOAL_BYTES:
                failures.append("%s peaked at %.1f MB" % (name, peak / 1e6))
        ratio = statistics.median(t for t, _, _, _ in runs["check-abs"]) / statistics.median(
            t for t, _, _, _ in runs["yardstick"])
        print("check-abs / yardstick: %.2fx (goal <= %.1fx)" % (ratio, TIME_GOAL_RATIO))
        print("load average (1 minute) at the end: %.1f" % os.getloadavg()[0])
        if ratio > TIME_GOAL_RATIO:
            failures.append("check-abs took %.2f times the yardstick's time" % ratio)
    if options.smoke:
        # A busy machine's times say little; memory and exit statuses still count.
        failures = [failure for failure in failures if "yardstick's time" not in failure]
    sys.stderr.write("".join("command_line_streaming: %s\n" % failure for failure in failures))
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--write-data"]:
        write_measurements(sys.argv[2], int(sys.argv[3]))
        write_capture(sys.argv[4], int(sys.argv[5]))
        sys.exit(0)
    sys.exit(main())
