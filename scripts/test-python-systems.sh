#!/usr/bin/env bash
# The one Linux wheel on the Pythons users have: installs WHEEL into a fresh
# virtual environment on each Debian system below and runs the Python tests
# against it there, away from the source tree.
#   scripts/test-python-systems.sh WHEEL [SYSTEM...]
#
#   bookworm   this machine, Debian 12: Python 3.11, numpy 1.24
#   bullseye   Debian 11 in a chroot: Python 3.9, numpy 1.19, glibc 2.31
#   trixie     Debian 13 in a chroot: Python 3.13, numpy 2.2, glibc 2.41
#   arm64      Debian 12 for 64-bit ARM under qemu-user (for the aarch64
#              wheel): Python 3.11, numpy 1.24
#
# Each environment takes the system's own numpy and pytest
# (--system-site-packages) and pip installs the wheel with its arrays extra
# and no package index, so the extra's numpy requirement is checked against
# that numpy.
# The chroots are made with debootstrap from the Debian mirror apt uses here
# and kept under build/python-systems/ (a second run reuses them: about 75 s
# and 350 MB each the first time). /proc is mounted inside only while the
# tests run. Needs root.
#
# arm64 runs without binfmt_misc, which a container may lack: the tree comes
# from debootstrap's first (--foreign) stage with every package unpacked
# (dpkg-deb -x, no maintainer scripts), and its Python runs in one process
# under qemu-aarch64 -L TREE. pip installs the wheel with --target
# (and --no-deps: a target folder does not see the system's numpy);
# the tests that start other processes (the command line's and the
# examples', the loader's subprocess cases) cannot run there and are left
# out, every in-process test runs.
#
#   scripts/test-python-systems.sh --prepare [SYSTEM...]
# only makes the chroots and trees (CI does it early, while it builds).
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: scripts/test-python-systems.sh WHEEL|--prepare [bookworm|bullseye|trixie|arm64...]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
prepare=false
if [ "$1" = --prepare ]; then
    prepare=true
    wheel=
else
    wheel=$(realpath "$1")
fi
shift
systems=("$@")
[ ${#systems[@]} -gt 0 ] || systems=(bookworm bullseye trixie)
if ! $prepare && [ ! -f "$wheel" ]; then
    echo "test-python-systems: $wheel: no such wheel" >&2
    exit 2
fi
chroots=$source_dir/build/python-systems
packages=python3,python3-numpy,python3-venv,python3-pip,python3-pytest

debian_mirror() { "$source_dir/scripts/debian-mirror.sh"; }

# A chroot of SUITE under $chroots/SUITE, made once: the marker file names
# what it was made with, so a changed package list makes it anew.
ensure_chroot() {
    local suite=$1 root=$chroots/$1 mirror
    mirror=$(debian_mirror)
    local made_with="$suite $packages"
    if [ -f "$root/.made-with" ] && [ "$(cat "$root/.made-with")" = "$made_with" ]; then
        return
    fi
    "$source_dir/scripts/ensure-packages.sh" roots
    rm -rf "$root"
    mkdir -p "$chroots"
    echo "test-python-systems: making the $suite chroot from $mirror"
    if ! debootstrap --variant=minbase --include="$packages" "$suite" "$root" "$mirror" >"$chroots/$suite.log" 2>&1; then
        tail -n 20 "$chroots/$suite.log" >&2
        echo "test-python-systems: debootstrap of $suite failed (log: $chroots/$suite.log)" >&2
        exit 1
    fi
    rm -rf "$root"/var/cache/apt/archives/*.deb
    echo "$made_with" >"$root/.made-with"
}

# A tree of SUITE for processor ARCH that runs under qemu-user alone:
# debootstrap's first stage, then every package unpacked.
ensure_foreign_tree() {
    local suite=$1 arch=$2 root=$chroots/$1-$2 mirror
    mirror=$(debian_mirror)
    local made_with="$suite $arch unpacked $packages"
    if [ -f "$root/.made-with" ] && [ "$(cat "$root/.made-with")" = "$made_with" ]; then
        return
    fi
    "$source_dir/scripts/ensure-packages.sh" roots
    rm -rf "$root"
    mkdir -p "$chroots"
    echo "test-python-systems: making the $suite $arch tree from $mirror"
    if ! debootstrap --foreign --arch="$arch" --variant=minbase --include="$packages" "$suite" "$root" "$mirror" \
        >"$chroots/$suite-$arch.log" 2>&1; then
        tail -n 20 "$chroots/$suite-$arch.log" >&2
        echo "test-python-systems: debootstrap of $suite for $arch failed (log: $chroots/$suite-$arch.log)" >&2
        exit 1
    fi
    for package in "$root"/var/cache/apt/archives/*.deb; do
        dpkg-deb -x "$package" "$root"
    done
    rm -rf "$root"/var/cache/apt/archives/*.deb
    echo "$made_with" >"$root/.made-with"
}

# The files the tests read beside themselves: the tests, the table of shared
# cases and the examples.
copy_tests() {
    local target=$1
    rm -rf "$target"
    mkdir -p "$target/python" "$target/case_table"
    cp -r "$source_dir/python/tests" "$target/python/"
    cp "$source_dir/case_table/shared_cases.txt" "$target/case_table/"
    cp -r "$source_dir/examples" "$target/"
    cp "$wheel" "$target/"
}

# Runs inside the system: a fresh environment, the wheel, the tests.
run_tests='set -eu
cd "$1"
rm -rf venv
/usr/bin/python3 -m venv --system-site-packages venv
wheel=$(ls ./*.whl)
venv/bin/python -m pip install --no-index --quiet --disable-pip-version-check "$wheel[arrays]"
mkdir run && cd run
unset TOVRAK3_MATH_LIBRARY
export TOVRAK3_MATH_TESTS_INSTALLED=1 PYTHONDONTWRITEBYTECODE=1
../venv/bin/python -c "import sys, numpy; print(\"Python %d.%d.%d, numpy %s\" % (sys.version_info[:3] + (numpy.__version__,)))"
../venv/bin/python -m pytest -q -p no:cacheprovider ../python/tests'

if $prepare; then
    for system in "${systems[@]}"; do
        case "$system" in
            bookworm) ;;
            bullseye | trixie) ensure_chroot "$system" ;;
            arm64) ensure_foreign_tree bookworm arm64 ;;
            *) echo "test-python-systems: unknown system $system (bookworm, bullseye, trixie, arm64)" >&2; exit 2 ;;
        esac
    done
    exit 0
fi

mounted=""
cleanup() {
    if [ -n "$mounted" ]; then
        umount "$mounted" || umount -l "$mounted"
        mounted=""
    fi
}
trap cleanup EXIT INT TERM

failed=()
for system in "${systems[@]}"; do
    echo "== $system"
    case "$system" in
        bookworm)
            work=$chroots/bookworm-host
            copy_tests "$work"
            # Debian's optional packages of the examples are not the point here.
            (env -u TOVRAK3_MATH_LIBRARY TOVRAK3_MATH_TESTS_OPTIONAL=skip sh -c "$run_tests" sh "$work") ||
                failed+=("$system")
            ;;
        bullseye | trixie)
            ensure_chroot "$system"
            root=$chroots/$system
            copy_tests "$root/root/tovrak3_math-test"
            mount -t proc proc "$root/proc"
            mounted=$root/proc
            (env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TOVRAK3_MATH_TESTS_OPTIONAL=skip \
                chroot "$root" /bin/sh -c "$run_tests" sh /root/tovrak3_math-test) || failed+=("$system")
            cleanup
            ;;
        arm64)
            ensure_foreign_tree bookworm arm64
            "$source_dir/scripts/ensure-packages.sh" cross  # qemu-aarch64
            root=$chroots/bookworm-arm64
            work=$root/root/tovrak3_math-test
            copy_tests "$work"
            # The alternatives that the packages' scripts would have set.
            guest=(qemu-aarch64 -L "$root"
                   -E LD_LIBRARY_PATH=/usr/lib/aarch64-linux-gnu/blas:/usr/lib/aarch64-linux-gnu/lapack
                   "$root/usr/bin/python3")
            (cd "$work" && env -u TOVRAK3_MATH_LIBRARY "${guest[@]}" -m pip install --no-index --no-deps --quiet --root-user-action=ignore \
                --disable-pip-version-check --target site ./*.whl && mkdir run && cd run &&
                "${guest[@]}" -c "import sys, numpy; print('Python %d.%d.%d, numpy %s' % (sys.version_info[:3] + (numpy.__version__,)))" &&
                env -u TOVRAK3_MATH_LIBRARY PYTHONPATH="$work/site" TOVRAK3_MATH_TESTS_INSTALLED=1 \
                    PYTHONDONTWRITEBYTECODE=1 "${guest[@]}" -m pytest -q -p no:cacheprovider \
                    -k "not environment_variable_wins and not every_place_tried and not system_library_path" \
                    ../python/tests/test_arrays.py ../python/tests/test_checks.py ../python/tests/test_translate.py \
                    ../python/tests/test_loader.py) || failed+=("$system")
            ;;
        *)
            echo "test-python-systems: unknown system $system (bookworm, bullseye, trixie, arm64)" >&2
            exit 2
            ;;
    esac
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "test-python-systems: FAILED on ${failed[*]}" >&2
    exit 1
fi
echo "test-python-systems: passed on ${systems[*]}"
