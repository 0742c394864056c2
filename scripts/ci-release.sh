#!/usr/bin/env bash
# CI for the release files, from the checked-out commit:
#  1. the 64-bit DLL, cross-built and tested under wine like the 32-bit one;
#  2. the release files made twice, from two fresh clones in different
#     directories and with different clocks, compared byte for byte; on a
#     difference diffoscope explains it and the script fails;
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
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

# Both Windows toolchains and wine, the Linux library of every tested
# processor, the checks of the release files (scripts/packages.list).
scripts/ensure-packages.sh example release cross windows release-checks

# Wine's 32-bit loader runs under qemu-i386 where the kernel runs no 32-bit programs.
scripts/enable-i386-programs.sh

# 1. The 64-bit DLL's tests.
cmake --preset windows-x64-release >/dev/null
cmake --build --preset windows-x64-release -j2
ctest --preset windows-x64-release -j2

# 2. Two builds of one commit.
commit=$(git rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first=$work/a/tovrak3_math
second=$work/another/directory/tovrak3_math
# The Debian chroot of step 4, made meanwhile (mostly a download).
scripts/test-debian-multiarch.sh --prepare >"$work/debian-chroot.log" 2>&1 &
debian_chroot=$!
for clone in "$first" "$second"; do
    git clone -q --no-local --no-checkout . "$clone"
    git -C "$clone" checkout -q "$commit"
done
"$first/scripts/release.sh" "$work/first-files" >/dev/null
# The second build runs a day and a half later by its clock.
faketime -f '+36h' "$second/scripts/release.sh" "$work/second-files" >/dev/null
if ! diff -u "$work/first-files/SHA256SUMS" "$work/second-files/SHA256SUMS"; then
    echo "FAIL: two builds of $commit differ:" >&2
    (cd "$work/first-files" && find . -type f | LC_ALL=C sort) | while read -r file; do
        if ! cmp -s "$work/first-files/$file" "$work/second-files/$file"; then
            diffoscope --text - "$work/first-files/$file" "$work/second-files/$file" || true
        fi
    done
    exit 1
fi
echo "two builds of $commit give the same bytes:"
cat "$work/first-files/SHA256SUMS"

# 3. The Windows packages as their users meet them.
# In the wine prefix of the 32-bit DLL's tests when .ci/run made one.
if [ -d build/windows-release/wineprefix ]; then
    export TOVRAK3_MATH_WINEPREFIX=$PWD/build/windows-release/wineprefix
fi
scripts/check-windows-packages.sh "$work/first-files"

# 4. The Linux packages of every processor, checked, unpacked and used; the
# amd64 and i386 ones installed together.
scripts/check-linux-packages.sh "$work/first-files"
if ! wait "$debian_chroot"; then
    cat "$work/debian-chroot.log" >&2
    exit 1
fi
scripts/test-debian-multiarch.sh "$work/first-files"

# 5. The NuGet package as its users meet it.
scripts/run-dotnet-consumer.sh "$work/first-files" "$work/dotnet-consumer"

# 6. The Python wheels and sdist: checked, and tested on three Debian systems and arm64.
scripts/ci-python-release.sh "$work/first-files"
