#!/usr/bin/env bash
# The command line on big inputs in CI: a 10^6-row CSV checked and a 512 MiB
# capture translated to .npy, each in a child process whose peak resident
# memory (getrusage) must stay under 256 MB; the time against Python's csv
# module is printed, not judged (CI machines are busy). The tests of the
# command line run with the package's (scripts/test-python-package.sh).
# Takes about two minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh cmake make g++ git python3 python3-setuptools python3-wheel python3-venv python3-pip \
    python3-dev python3-numpy

work=build/ci-command-line
rm -rf "$work"
mkdir -p "$work"
# The library and array loops ./dev test has built, when there are some (else
# the wheel builds them).
if [ -f build/release/src/libtovrak3_math.so.1.0 ] && [ -f build/release/python/loops/libtovrak3_math_loops.so ]; then
    TOVRAK3_MATH_WHEEL_LIBRARY=$(realpath build/release/src/libtovrak3_math.so.1.0)
    TOVRAK3_MATH_WHEEL_LOOPS=$(realpath build/release/python/loops/libtovrak3_math_loops.so)
    export TOVRAK3_MATH_WHEEL_LIBRARY TOVRAK3_MATH_WHEEL_LOOPS
fi
wheel=$(scripts/build-wheel.sh "$work/dist")
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-index --no-deps --quiet "$wheel"
"$work/venv/bin/python" bench/command_line_streaming.py "$work/venv/bin/python" --repetitions 1 --smoke \
    --folder "$work"
echo "ci-command-line: passed"
