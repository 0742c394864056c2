#!/usr/bin/env bash
# The Python package as a user gets it: builds the wheel, installs it into a
# fresh virtual environment (with the system's numpy, pytest, dask and
# matplotlib) and runs the Python tests against the installed package; then
# installs it where numpy cannot be imported and runs the checks without it.
#   scripts/test-python-package.sh WORKDIR [LIBRARY_FILE LOOPS_FILE PROGRAM_FILE]
# LIBRARY_FILE, LOOPS_FILE, PROGRAM_FILE: the built library file, array loops
# and tovrak3-math program to put into the wheel instead of building them
# (ctest passes the files it has just built).
set -euo pipefail
if [ $# -ne 1 ] && [ $# -ne 4 ]; then
    echo "usage: scripts/test-python-package.sh WORKDIR [LIBRARY_FILE LOOPS_FILE PROGRAM_FILE]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$1"
mkdir -p "$1"
work=$(cd "$1" && pwd)
if [ $# -eq 4 ]; then
    TOVRAK3_MATH_WHEEL_LIBRARY=$(realpath "$2")
    TOVRAK3_MATH_WHEEL_LOOPS=$(realpath "$3")
    TOVRAK3_MATH_WHEEL_PROGRAM=$(realpath "$4")
    export TOVRAK3_MATH_WHEEL_LIBRARY TOVRAK3_MATH_WHEEL_LOOPS TOVRAK3_MATH_WHEEL_PROGRAM
fi

wheel=$("$source_dir/scripts/build-wheel.sh" "$work/dist")
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-index --no-deps --quiet "$wheel"

# Away from the source tree, with no library named: the tests must find the
# package and its library where pip put them.
cd "$work"
unset TOVRAK3_MATH_LIBRARY
export TOVRAK3_MATH_TESTS_INSTALLED=1 PYTHONDONTWRITEBYTECODE=1
"$work/venv/bin/python" -m pytest -q -p no:cacheprovider "$source_dir/python/tests"

# Where numpy cannot be imported (an environment without the system's
# packages): the wheel installs with no index and nothing else, the scalar
# checks work, and arrays and translate ask for numpy.
# (The system's pip installs into it: no pip of its own to set up.)
/usr/bin/python3 -m venv --without-pip "$work/venv-without-numpy"
/usr/bin/python3 -m pip --python "$work/venv-without-numpy/bin/python" install --no-index --quiet "$wheel"
"$work/venv-without-numpy/bin/python" "$source_dir/python/tests/without_numpy.py"
