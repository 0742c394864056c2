#!/usr/bin/env bash
# The Python files of a release folder (made by scripts/release.sh), in CI:
#  1. the wheel checks (tests/wheels): tags, the release's library files
#     byte for byte, manylinux_2_17 (glibc symbol versions, needed
#     libraries), PE imports, the sdist's contents;
#  2. the one Linux wheel installed into fresh virtual environments on
#     Debian 11, 12 and 13 (Python 3.9, 3.11, 3.13; numpy 1.19, 1.24, 2.2),
#     the Python tests run against it there (scripts/test-python-systems.sh);
#     and the 64-bit ARM wheel in Debian 12 for arm64 under qemu-user.
#   scripts/ci-python-release.sh RELEASE_FOLDER
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: scripts/ci-python-release.sh RELEASE_FOLDER" >&2
    exit 2
fi
release=$(realpath "$1")
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example test release-checks roots

TOVRAK3_MATH_RELEASE_FILES=$release PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/wheels
scripts/test-python-systems.sh "$release"/tovrak3_math-1.0-py3-none-manylinux_2_17_x86_64.manylinux2014_x86_64.whl
scripts/test-python-systems.sh "$release"/tovrak3_math-1.0-py3-none-manylinux_2_17_aarch64.manylinux2014_aarch64.whl arm64
