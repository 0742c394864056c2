#!/usr/bin/env bash
# The Python package in CI: the wheel carries the library file as built, and
# python3 -m build makes the same bytes; `pip install .` works, and so does `pip install` of the
# sdist; the Python tests pass against the installed wheel; the benchmark of
# the array checks runs; the package's C and Python code pass the linters.
# (The release's wheels are checked, and tested on Debian 11, 12 and 13, by
# scripts/ci-python-release.sh.) Takes four to five minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example test release-checks analysis

work=build/ci-python
rm -rf "$work"
mkdir -p "$work"

# A wheel from a clean copy of the tree, building the library itself; the
# library inside is the stamped file, verified. (Built here for this
# machine: the wheel is tagged py3-none-linux_x86_64.) That two builds give
# the same wheel, byte for byte, the release's check shows for every wheel
# (scripts/ci-release.sh); below, python3 -m build must give this one's bytes.
first=$(scripts/build-wheel.sh "$work/first")
mkdir "$work/unpacked"
(cd "$work/unpacked" && /usr/bin/python3 -m zipfile -e "$first" .)
/usr/bin/python3 tools/crc_stamp.py verify "$work/unpacked/tovrak3_math/libtovrak3_math.so.1"
if grep -rlaF -e "$PWD" -e "${TMPDIR:-/tmp}/tmp." "$work/unpacked"; then
    echo "ci-python: the wheel holds paths of the build" >&2
    exit 1
fi

# python3 -m build gives the same wheel, byte for byte (from the commit:
# CI's checkout is clean).
mkdir "$work/build-stage"
git archive HEAD | tar -x -C "$work/build-stage"
# The modes a checkout gets under umask 022 (tar as root would keep the
# archive's group-writable ones, and the wheel records them).
chmod -R u+rwX,go+rX,go-w "$work/build-stage"
commit_time=$(git log -1 --format=%ct)
built_library=$(realpath "$work/unpacked/tovrak3_math/libtovrak3_math.so.1")
built_loops=$(realpath "$work/unpacked/tovrak3_math/libtovrak3_math_loops.so")
built_program=$(realpath "$work/unpacked/tovrak3_math/tovrak3-math")
build_dist=$(realpath "$work")/build-dist
(cd "$work/build-stage" && umask 022 &&
    SOURCE_DATE_EPOCH=$commit_time TOVRAK3_MATH_WHEEL_LIBRARY=$built_library TOVRAK3_MATH_WHEEL_LOOPS=$built_loops \
    TOVRAK3_MATH_WHEEL_PROGRAM=$built_program \
    /usr/bin/python3 -m build --wheel --no-isolation -o "$build_dist" . >/dev/null)
cmp "$first" "$build_dist"/*.whl

# The user's way from a checkout: pip install . into a fresh environment.
/usr/bin/python3 -m venv --system-site-packages "$work/pip-venv"
TOVRAK3_MATH_WHEEL_LIBRARY=$built_library TOVRAK3_MATH_WHEEL_LOOPS=$built_loops \
    TOVRAK3_MATH_WHEEL_PROGRAM=$built_program \
    "$work/pip-venv/bin/python" -m pip install --no-index --no-build-isolation --quiet .
"$work/pip-venv/bin/tovrak3-math" verify

# The sdist as a user with CMake and a compiler installs it: pip builds the
# library and the loops from it, and the tests pass against the result.
sdist=$(scripts/build-wheel.sh --sdist "$work/sdist")
# The examples travel in it, every one of them.
diff <(git ls-files examples | sort) \
    <(tar -tzf "$sdist" | sed -n 's|^tovrak3_math-1.0/\(examples/.*[^/]\)$|\1|p' | sort)
/usr/bin/python3 -m venv --system-site-packages "$work/sdist-venv"
"$work/sdist-venv/bin/python" -m pip install --no-index --no-build-isolation --quiet "$sdist"
(cd "$work" && sdist-venv/bin/tovrak3-math verify &&
    TOVRAK3_MATH_TESTS_INSTALLED=1 PYTHONDONTWRITEBYTECODE=1 \
    sdist-venv/bin/python -m pytest -q -p no:cacheprovider "$OLDPWD/python/tests")

# A library file that does not verify never goes into a wheel.
cp "$work/unpacked/tovrak3_math/libtovrak3_math.so.1" "$work/damaged.so"
printf 'X' | dd of="$work/damaged.so" bs=1 seek=200 conv=notrunc status=none
if TOVRAK3_MATH_WHEEL_LIBRARY="$work/damaged.so" TOVRAK3_MATH_WHEEL_LOOPS=$built_loops \
    TOVRAK3_MATH_WHEEL_PROGRAM=$built_program \
    scripts/build-wheel.sh "$work/refused" >"$work/refused.log" 2>&1; then
    echo "ci-python: a damaged library file went into a wheel" >&2
    exit 1
fi
grep -q "damaged.so: does not verify" "$work/refused.log"

# The tests against the first wheel's library, installed.
scripts/test-python-package.sh "$work/tests" "$built_library" "$built_loops" "$built_program"

# The array benchmark runs (its figures are taken on a quiet machine, not here).
if [ -x build/bench/bench/library_benchmarks ]; then
    "$work/tests/venv/bin/python" bench/python_array_checks.py build/bench/bench/library_benchmarks \
        --elements 100000 --repetitions 1 --smoke
fi

# Linters over the package's own code.
/usr/bin/python3 -m pyflakes python examples/*.py bench/python_array_checks.py setup.py tests/wheels
clang-format --dry-run --Werror python/loops/*.c python/loops/*.h tests/array_loops/loops_host.c
cppcheck --language=c --std=c11 --enable=warning,style,performance,portability --inconclusive --error-exitcode=1 \
    --inline-suppr --quiet -I python/loops python/loops tests/array_loops
echo "ci-python: passed"
