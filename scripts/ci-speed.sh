#!/usr/bin/env bash
# CI for speed, briefly: the benchmarks build and run once (their ratios are
# measured with `cmake --workflow --preset bench` on a quiet machine, not
# here), the callgrind program makes its calls, every fuzz target (the
# library's exports, the command line's readers) runs for 12 seconds, and the
# command line runs over big inputs within its memory bound.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example speed
cmake --preset bench >/dev/null
cmake --build build/bench --target library_benchmarks -j2
python3 bench/ratio_table.py build/bench/bench/library_benchmarks --smoke
scripts/ci-check-profile.sh
CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz >/dev/null
cmake --build build/fuzz -j2
fuzz/run.sh build/fuzz 12
scripts/ci-command-line.sh
