#!/usr/bin/env bash
# The command line on big inputs in CI: a 10^6-row CSV checked and a 512 MiB
# capture translated to .npy, each in a child process whose peak resident
# memory (GNU time) must stay within 64 MB; the time against the plain C++
# yardstick is printed, not judged (CI machines are busy). The program's
# tests run with the rest (ctest). Takes about half a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example speed

cmake --preset bench >/dev/null
cmake --build build/bench -j2 --target tovrak3-math cli_yardstick tovrak3_math >/dev/null
work=build/ci-command-line
rm -rf "$work"
mkdir -p "$work"
python3 bench/command_line_benchmark.py --smoke --folder "$work" \
    --program build/bench/cli/tovrak3-math --library build/bench/src/libtovrak3_math.so \
    --yardstick build/bench/bench/cli_yardstick
echo "ci-command-line: passed"
