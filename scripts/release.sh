#!/usr/bin/env bash
# Makes every release file of the checked-out commit into one folder, with
# SHA256SUMS:
#   scripts/release.sh OUTDIR        (or ./dev release [OUTDIR])
#
#   tovrak3_math-1.0-Linux-<arch>.tar.gz  the Linux library, header, CMake and pkg-config files,
#                                         Pascal unit, the command line bin/tovrak3-math, the case table
#   libtovrak3-math1_1.0_<arch>.deb       Debian: the library in /usr/lib/<multiarch triplet>/
#   libtovrak3-math-dev_1.0_<arch>.deb    Debian: header, .so link, CMake and pkg-config files,
#                                         Pascal unit
#   tovrak3-math_1.0_<arch>.deb           Debian: the command line program, the case table
#   linux-<arch>/libtovrak3_math.so.1.0   the Linux library file as the packages hold it
#       for each Debian architecture: amd64, i386, arm64, armhf, ppc64el, s390x, riscv64
#   tovrak3_math-1.0-win32.zip       the 32-bit DLL with both import libraries, .def, header,
#                                    and the command line bin/tovrak3-math.exe beside the DLL
#   tovrak3_math-1.0-win64.zip       the same for 64-bit Windows
#   win32/tovrak3_math.dll           the DLLs as the ZIPs hold them
#   win64/tovrak3_math.dll
#   tovrak3_math-1.0-py3-none-*.whl  the Python package for Linux x86-64 and 64-bit ARM
#                                    (manylinux_2_17), win32 and win_amd64, each
#                                    with the library file above and its array loops
#   tovrak3_math-1.0.tar.gz          the Python package's sources (sdist)
#   Tovrak3Math.1.0.0.nupkg          the .NET package, every library file above inside
#   wasm32/tovrak3_math.wasm         the library as WebAssembly, for JavaScript hosts
#   tovrak3-math-1.0.0.tgz           the npm package (as npm packs one), that .wasm inside
#   tovrak3-review-1.0.html          the review page, the .wasm and the command line's checks inside
#   shared_cases.txt                 the table of cases every build reproduces (also in
#                                    every package above), its version on the first line
#
# TOVRAK3_MATH_MAINTAINER="Name <address>" sets the Debian packages'
# Maintainer (scripts/build-debian-packages.sh has the default).
#
# The bytes depend on the commit only: time stamps are the commit's
# (SOURCE_DATE_EPOCH), paths and owners are left out. The build trees go to
# build/release-artifacts/ and are made afresh each time, with the library,
# the program and the packages only.
#
#   scripts/release.sh --in-preset-trees OUTDIR
# builds in each platform preset's own tree instead (build/<preset>, as
# `cmake --preset` makes it, tests included), so that what CI has built there
# for the tests is not compiled again: the files must come out the same, and
# CI compares them with those of a fresh build in another folder.
set -euo pipefail
in_preset_trees=false
if [ "${1:-}" = --in-preset-trees ]; then
    in_preset_trees=true
    shift
fi
if [ $# -ne 1 ]; then
    echo "usage: scripts/release.sh [--in-preset-trees] OUTDIR" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
source_dir=$PWD
mkdir -p "$1"
out=$(cd "$1" && pwd)
if [ -n "$(ls -A "$out")" ]; then
    echo "release: $out is not empty" >&2
    exit 2
fi
if ! git diff --quiet HEAD -- 2>/dev/null; then
    echo "release: warning: the working tree differs from the commit; the files will not match a rebuild of it" >&2
fi

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
work=$source_dir/build/release-artifacts
rm -rf "$work"
mkdir -p "$work"
jobs=${RELEASE_JOBS:-2}

# Where each platform is built: its name under build/release-artifacts/, or
# its preset's own tree.
tree_of() {  # preset name
    if $in_preset_trees; then
        echo "$source_dir/build/$1"
    else
        echo "$work/$2"
    fi
}
# A program of a built tree: in bin/ where the tree gathers them there.
program_in() {  # tree program
    if [ -e "$1/bin/$2" ]; then
        echo "$1/bin/$2"
    else
        echo "$1/cli/$2"
    fi
}

# One configuration per platform, the library and its packages only.
build() {
    local preset=$1 tree
    tree=$(tree_of "$1" "$2")
    if $in_preset_trees; then
        cmake --preset "$preset" >/dev/null
    else
        cmake --preset "$preset" -B "$tree" --no-warn-unused-cli -DTOVRAK3_MATH_BUILD_TESTS=OFF \
            -DTOVRAK3_MATH_BUILD_EXAMPLES=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$tree/bin" >/dev/null
    fi
    cmake --build "$tree" -j"$jobs" >/dev/null
    (cd "$tree" && cpack -B "$tree/packages" >/dev/null)
    find "$tree/packages" -maxdepth 1 -type f \( -name '*.tar.gz' -o -name '*.zip' \) -exec cp {} "$out"/ \;
    # The Debian packages last: their script configures the tree for /usr.
    if [ -n "${3:-}" ]; then
        scripts/build-debian-packages.sh "$tree" "$3" "$out"
    fi
}

# Linux: each processor the project tests, by its preset and Debian's name.
linux_platforms=(release:amd64 i686-linux:i386 aarch64-linux:arm64 armhf-linux:armhf ppc64le-linux:ppc64el
                 s390x-linux:s390x riscv64-linux:riscv64)
for platform in "${linux_platforms[@]}"; do
    build "${platform%%:*}" "linux-${platform#*:}" "${platform#*:}"
done
build windows-release win32
build windows-x64-release win64
# The library files on their own, as the packages hold them.
for platform in "${linux_platforms[@]}"; do
    arch=${platform#*:}
    mkdir -p "$out/linux-$arch"
    tar -xzf "$out/tovrak3_math-1.0-Linux-$arch.tar.gz" -C "$work" --wildcards '*/lib/libtovrak3_math.so.1.0'
    cp "$work/tovrak3_math-1.0-Linux-$arch/lib/libtovrak3_math.so.1.0" "$out/linux-$arch/"
done
for arch in win32 win64; do
    unzip -q -j "$out/tovrak3_math-1.0-$arch.zip" "tovrak3_math-1.0-$arch/bin/tovrak3_math.dll" -d "$out/$arch"
done
for library in "$out"/linux-*/libtovrak3_math.so.1.0 "$out"/win32/tovrak3_math.dll "$out"/win64/tovrak3_math.dll; do
    python3 tools/crc_stamp.py verify "$library" >/dev/null
done
# The Python wheels: each platform's library file above, byte for byte, and
# the array loops of the same build; then the sdist.
wheel() {
    TOVRAK3_MATH_WHEEL_PLATFORM=$1 TOVRAK3_MATH_WHEEL_LIBRARY=$2 TOVRAK3_MATH_WHEEL_LOOPS=$3 \
        TOVRAK3_MATH_WHEEL_PROGRAM=$4 scripts/build-wheel.sh "$out" >/dev/null
}
amd64=$(tree_of release linux-amd64)
arm64=$(tree_of aarch64-linux linux-arm64)
win32=$(tree_of windows-release win32)
win64=$(tree_of windows-x64-release win64)
wheel manylinux_2_17_x86_64.manylinux2014_x86_64 "$out/linux-amd64/libtovrak3_math.so.1.0" \
    "$amd64/python/loops/libtovrak3_math_loops.so" "$(program_in "$amd64" tovrak3-math)"
wheel manylinux_2_17_aarch64.manylinux2014_aarch64 "$out/linux-arm64/libtovrak3_math.so.1.0" \
    "$arm64/python/loops/libtovrak3_math_loops.so" "$(program_in "$arm64" tovrak3-math)"
wheel win32 "$out/win32/tovrak3_math.dll" "$win32/bin/tovrak3_math_loops.dll" "$(program_in "$win32" tovrak3-math.exe)"
wheel win_amd64 "$out/win64/tovrak3_math.dll" "$win64/bin/tovrak3_math_loops.dll" "$(program_in "$win64" tovrak3-math.exe)"
scripts/build-wheel.sh --sdist "$out" >/dev/null
# The .NET package, with the library files above inside it.
scripts/build-nuget-package.sh "$out" "$work/dotnet" >/dev/null
# WebAssembly and the npm package around it.
wasm=$(tree_of wasm32 wasm32)
if $in_preset_trees; then
    cmake --preset wasm32 >/dev/null
else
    cmake --preset wasm32 -B "$wasm" >/dev/null
fi
cmake --build "$wasm" -j"$jobs" >/dev/null
mkdir -p "$out/wasm32"
cp "$wasm/tovrak3_math.wasm" "$out/wasm32/"
python3 tools/crc_stamp.py verify "$out/wasm32/tovrak3_math.wasm" >/dev/null
scripts/build-npm-package.sh "$out/wasm32/tovrak3_math.wasm" "$out" "$work/npm" >/dev/null
python3 tools/build_review_page.py "$out/wasm32/tovrak3_math.wasm" "$wasm/tovrak3_review.wasm" \
    "$out/tovrak3-review-1.0.html"
cp case_table/shared_cases.txt "$out/"
find "$out" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

(cd "$out" && find . -type f ! -name SHA256SUMS | LC_ALL=C sort | sed 's|^\./||' | xargs sha256sum > SHA256SUMS)
cat "$out/SHA256SUMS"
