#!/usr/bin/env python3
"""Speed and memory of the command line on big inputs, each run a child process.

    bench/command_line_benchmark.py --program PROGRAM --library LIBRARY --yardstick YARDSTICK
        [--rows 1000000] [--capture-mib 512] [--repetitions 5] [--smoke] [--folder DIR]

PROGRAM is the tovrak3-math program, LIBRARY the library file it and the
yardstick both load (TOVRAK3_MATH_LIBRARY), YARDSTICK the cli_yardstick
program (bench/cli_yardstick.cpp: a plain C++ loop with std::from_chars and
std::to_chars). In the same run, interleaved:
  - the yardstick over a CSV of ROWS measurements (name, measured, reference,
    tolerance: readings of 17 digits, drawn with a fixed seed), into a file;
  - `tovrak3-math check-abs` over the same file, into a file, with one job
    (-j 1) and with two (-j 2), and `check-percent` likewise;
  - `tovrak3-math translate` of a capture of CAPTURE_MIB MiB to .npy.
Each child's wall time and peak resident memory (as GNU time reports it, of
the program alone) are printed. Goals: check-abs takes at most 1.5 times the
yardstick's time (medians), and no run of the program peaks at more than
64 MB. Exit 1 when a goal is missed. --smoke (for CI): one repetition, and
the time is printed but not judged (a busy machine); memory still counts.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

MEMORY_GOAL_BYTES = 64 * 10**6
TIME_GOAL_RATIO = 1.5
TIME = "/usr/bin/time"  # GNU time (Debian package time)


def write_measurements(path, rows, seed=1):
    """Readings as an instrument log writes them: the reference at three
    decimals, the reading at full precision, a few tolerances."""
    draw = random.Random(seed)
    names = ["U_out_%d" % i for i in range(97)]
    tolerances = (0.001, 0.002, 0.005, 0.01)
    with open(path, "w") as f:
        f.write("name,measured,reference,tolerance\n")
        for start in range(0, rows, 100000):
            lines = []
            for row in range(start, min(rows, start + 100000)):
                reference = round(draw.uniform(-10, 10), 3)
                measured = reference + draw.gauss(0, 0.001)
                lines.append("%s,%r,%r,%r\n" % (names[row % 97], measured, reference, draw.choice(tolerances)))
            f.write("".join(lines))


def write_capture(path, mebibytes, seed=2):
    draw = random.Random(seed)
    with open(path, "wb") as f:
        for _ in range(mebibytes):
            f.write(draw.randbytes(1 << 20))


def child(argv, environment=None):
    """(wall seconds, peak resident bytes, exit status, stderr, processor seconds) of one child process.

    Through GNU time, whose child's peak is the program's own: a child forked
    from this Python process would count the interpreter's memory at the fork."""
    with tempfile.NamedTemporaryFile() as peak, tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        status = subprocess.call([TIME, "-f", "%M %U %S", "-o", peak.name] + argv, stdout=subprocess.DEVNULL,
                                 stderr=errors, env=environment)
        elapsed = time.perf_counter() - start
        errors.seek(0)
        stderr = errors.read().decode(errors="replace")
        kilobytes, user, system = open(peak.name).read().split()[-3:]
    return elapsed, int(kilobytes) * 1024, status, stderr, float(user) + float(system)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the tovrak3-math program")
    parser.add_argument("--library", required=True, help="the library file both load")
    parser.add_argument("--yardstick", required=True, help="the cli_yardstick program")
    parser.add_argument("--rows", type=int, default=10**6)
    parser.add_argument("--capture-mib", type=int, default=512)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--smoke", action="store_true", help="one repetition; the time is not judged")
    parser.add_argument("--folder", help="where to put the data (default: a temporary folder)")
    options = parser.parse_args()
    if options.smoke:
        options.repetitions = 1
    library = os.path.abspath(options.library)
    environment = dict(os.environ, TOVRAK3_MATH_LIBRARY=library)

    with tempfile.TemporaryDirectory(dir=options.folder) as folder:
        measurements = os.path.join(folder, "measurements.csv")
        capture = os.path.join(folder, "capture.bin")
        # In a child: a child's peak memory counts its parent's at the fork,
        # so this process stays small.
        subprocess.run([sys.executable, __file__, "--write-data", measurements, str(options.rows), capture,
                        str(options.capture_mib)], check=True)
        checks = [(command, jobs) for command in ("check-abs", "check-percent") for jobs in (1, 2)]
        runs = {"yardstick": []}
        runs.update(("%s -j%d" % check, []) for check in checks)
        runs["translate"] = []
        for _ in range(options.repetitions):
            runs["yardstick"].append(child([options.yardstick, library, measurements, os.path.join(folder, "y.csv")]))
            for command, jobs in checks:
                extra = ["--norm-value", "10"] if command == "check-percent" else []
                runs["%s -j%d" % (command, jobs)].append(child(
                    [options.program, command, measurements, "-j", str(jobs), "-o", os.path.join(folder, "v.csv")]
                    + extra, environment))
            runs["translate"].append(child([options.program, "translate", capture, "--full-scale", "10",
                                            "-o", os.path.join(folder, "volts.npy")], environment))
            os.unlink(os.path.join(folder, "volts.npy"))
        failures = []
        for name, results in runs.items():
            statuses = {result[2] for result in results}
            if not statuses <= ({0, 1} if name != "translate" else {0}):
                failures.append("%s exited with %s: %s" % (name, statuses, results[0][3].strip()))
        print("input: %d rows, %d bytes of CSV; capture of %d MiB; %d repetitions, interleaved"
              % (options.rows, os.path.getsize(measurements), options.capture_mib, options.repetitions))
        print("%-18s %10s %10s %10s %12s %14s" % ("run", "median s", "min s", "max s", "median CPU s", "peak RSS MB"))
        for name, results in runs.items():
            times = [result[0] for result in results]
            peak = max(result[1] for result in results)
            print("%-18s %10.3f %10.3f %10.3f %12.3f %14.1f" % (name, statistics.median(times), min(times), max(times),
                                                              statistics.median(r[4] for r in results), peak / 1e6))
            if name != "yardstick" and peak > MEMORY_GOAL_BYTES:
                failures.append("%s peaked at %.1f MB" % (name, peak / 1e6))
        def median(name, field=0):
            return statistics.median(r[field] for r in runs[name])

        ratio = median("check-abs -j1") / median("yardstick")
        best = min(r[0] for r in runs["check-abs -j1"]) / min(r[0] for r in runs["yardstick"])
        processor = median("check-abs -j1", 4) / median("yardstick", 4)
        print("check-abs / yardstick: %.2fx (goal <= %.1fx); fastest runs %.2fx; processor time %.2fx"
              % (ratio, TIME_GOAL_RATIO, best, processor))
        for command in ("check-abs", "check-percent"):
            print("%s -j 2: %.2fx the yardstick's time, %.2fx as fast as -j 1"
                  % (command, median(command + " -j2") / median("yardstick"),
                     median(command + " -j1") / median(command + " -j2")))
        print("load average (1 minute) at the end: %.1f" % os.getloadavg()[0])
        if ratio > TIME_GOAL_RATIO and not options.smoke:
            failures.append("check-abs took %.2f times the yardstick's time" % ratio)
    sys.stderr.write("".join("command_line_benchmark: %s\n" % failure for failure in failures))
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["--write-data"]:
        write_measurements(sys.argv[2], int(sys.argv[3]))
        write_capture(sys.argv[4], int(sys.argv[5]))
        sys.exit(0)
    sys.exit(main())
