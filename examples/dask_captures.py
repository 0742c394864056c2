#!/usr/bin/env python3
"""Translates and judges a folder of capture files on a Dask cluster.

    dask_captures.py FOLDER --full-scale 10 [--workers 4] [-o results.json]
    dask_captures.py FOLDER --full-scale 10 --scheduler tcp://host:8786    # an existing cluster
    dask_captures.py FOLDER --full-scale 10 --workers 0    # the same in this process
    dask_captures.py --demo FOLDER --full-scale 10         # writes demo captures first

The full scale is required: the values, and so every verdict, scale with it.

Each capture is one task: a worker process reads the file, translates it
and judges it (captures.process_capture). Only the file's path and the full
scale travel to the worker; the worker imports tovrak3_math and loads the
library by itself, the way any process does. Each worker translates and
judges a capture on all of its cores: the package's array calls cut a large
capture into parts, one thread per core the worker process may use (their
threads= default), so one worker per machine keeps every core busy and the
work of a capture is not waiting on one core. The scheduler here is a
LocalCluster of worker processes; for a real cluster, pass its scheduler's
address with --scheduler instead.
"""
import glob
import json
import os
import sys

import captures


def process_all(paths, full_scale, workers, scheduler=None):
    if workers == 0 and scheduler is None:
        return [captures.process_capture(path, full_scale) for path in paths]
    from dask.distributed import Client, LocalCluster

    if scheduler is not None:
        client = Client(scheduler)
        cluster = None
    else:
        # One task at a time in a worker: its array calls use the worker's cores themselves.
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(cluster)
    try:
        futures = client.map(captures.process_capture, paths, full_scale=full_scale, pure=False)
        return client.gather(futures)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


def report(results):
    """Prints one line per capture; returns how many failed."""
    failed = 0
    for result in results:
        verdicts = result["verdicts"]
        ok = all(passed for passed, _ in verdicts.values())
        failed += not ok
        print("%-20s %s  %s  out of band: %d" % (
            result["file"], "PASS" if ok else "FAIL",
            "  ".join("%s=%.6g %s" % (name, result["quantities"][name], "ok" if verdicts[name][0] else "FAIL")
                      for name in captures.QUANTITIES),
            result["samples_out_of_band"]))
    print("%d of %d captures failed" % (failed, len(results)))
    return failed


def main():
    """Exit status 0 when every capture passed, 1 when one failed, 2 on bad input."""
    parser = captures.ArgumentParser(prog="dask_captures", description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--full-scale", type=captures.decimal_number, required=True,
                        help="value of full scale, in the unit of the values (required)")
    parser.add_argument("--workers", type=int, default=2, help="worker processes; 0: no cluster, this process")
    parser.add_argument("--scheduler", help="address of an existing Dask scheduler")
    parser.add_argument("--demo", action="store_true", help="write demo captures into FOLDER first")
    parser.add_argument("-o", "--output", help="write the results as JSON to this file")
    options = parser.parse_args()

    if options.demo:
        captures.write_demo_captures(options.folder, full_scale=options.full_scale)
    paths = sorted(glob.glob(os.path.join(options.folder, "*.bin")))
    if not paths:
        sys.stderr.write("dask_captures: %s: no capture files (*.bin)\n" % options.folder)
        return captures.EXIT_BAD_INPUT
    try:
        results = process_all(paths, options.full_scale, options.workers, options.scheduler)
        failed = report(results)
        if options.output:
            text = json.dumps({"client_process": os.getpid(), "captures": results}, indent=1)
            captures.write_whole(options.output, lambda f: f.write(text.encode("utf-8")), inputs=paths)
    except (OSError, ValueError) as error:
        sys.stderr.write("dask_captures: %s\n" % error)
        return captures.EXIT_BAD_INPUT
    return captures.EXIT_FAILED if failed else 0


if __name__ == "__main__":
    sys.exit(main())
