#!/usr/bin/env bash
# CI for the release files, from the checked-out commit:
#  1. the release files made in the platform presets' own trees, which CI has
#     built and tested already (scripts/release.sh --in-preset-trees);
#  2. compared byte for byte with those of an independent build, made from a
#     fresh clone in another folder by another clock
#     (scripts/ci-release-rebuild.sh); on a difference diffoscope explains
#     it and the script fails;
#  3. the Windows ZIPs unpacked and used by hosts built the Microsoft way and
#     the mingw-w64 way, by hand and through CMake's find_package, under wine;
#  4. each Linux .deb checked by lintian, unpacked and used by the consumer
#     project built for its processor, under qemu-user; the amd64 and i386
#     packages installed side by side in a Debian chroot and used by a 64-bit
#     and a 32-bit host;
#  5. the NuGet package restored from the release folder by a .NET program,
#     which runs with the package's own Linux library file;
#  6. the Python wheels and sdist checked, and the Linux wheels tested on
#     Debian 11, 12 and 13 and arm64 (scripts/ci-python-release.sh).
#   scripts/ci-release.sh SECOND_BUILD_FOLDER
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: scripts/ci-release.sh SECOND_BUILD_FOLDER" >&2
    exit 2
fi
second=$(realpath "$1")
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

# Both Windows toolchains and wine, the Linux library of every tested
# processor, the checks of the release files (scripts/packages.list).
scripts/ensure-packages.sh example release cross windows release-checks

# Wine's 32-bit loader runs under qemu-i386 where the kernel runs no 32-bit programs.
scripts/enable-i386-programs.sh

# 1. The release files from the trees of the tests.
commit=$(git rev-parse HEAD)
first=$PWD/build/release-files
rm -rf "$first"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/release.sh --in-preset-trees "$first" >/dev/null

# 2. Two builds of one commit.
if ! diff -u "$first/SHA256SUMS" "$second/SHA256SUMS"; then
    echo "FAIL: two builds of $commit differ:" >&2
    (cd "$first" && find . -type f | LC_ALL=C sort) | while read -r file; do
        if ! cmp -s "$first/$file" "$second/$file"; then
            diffoscope --text - "$first/$file" "$second/$file" || true
        fi
    done
    exit 1
fi
echo "two builds of $commit give the same bytes:"
cat "$first/SHA256SUMS"

# 3. The Windows packages as their users meet them.
# In the wine prefix of the DLLs' tests (scripts/ci-windows.sh), which runs
# 32-bit and 64-bit programs alike.
if [ -f build/wineprefix/.made-by-wineboot ]; then
    export TOVRAK3_MATH_WINEPREFIX=$PWD/build/wineprefix TOVRAK3_MATH_WINEPREFIX64=$PWD/build/wineprefix
fi
scripts/check-windows-packages.sh "$first"

# 4. The Linux packages of every processor, checked, unpacked and used; the
# amd64 and i386 ones installed together.
scripts/check-linux-packages.sh "$first"
scripts/test-debian-multiarch.sh "$first"

# 5. The NuGet package as its users meet it.
scripts/run-dotnet-consumer.sh "$first" "$work/dotnet-consumer"

# 6. The Python wheels and sdist: checked, and tested on three Debian systems and arm64.
scripts/ci-python-release.sh "$first"
