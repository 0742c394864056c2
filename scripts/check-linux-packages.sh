#!/usr/bin/env bash
# Unpacks the .deb of each Linux processor in a release folder with
# `dpkg-deb -x` and builds the consumer project (tests/consumer) against it
# through find_package with that processor's compiler; runs it under the
# processor's emulator (natively on x86-64; qemu-user elsewhere, 32-bit x86
# included, since not every x86-64 kernel runs 32-bit programs), the library
# found through LD_LIBRARY_PATH as a user of an unpacked prefix finds it.
#   scripts/check-linux-packages.sh RELEASE_DIR
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: scripts/check-linux-packages.sh RELEASE_DIR" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
release=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Debian's architecture, the toolchain file (-: the build machine's
# compiler), qemu-user and the target's library root for it (-: native).
platforms=(
    "amd64 - - -"
    "i386 toolchain-i686-linux-gnu.cmake qemu-i386 /"
    "arm64 toolchain-aarch64-linux-gnu.cmake qemu-aarch64 /usr/aarch64-linux-gnu"
    "armhf toolchain-arm-linux-gnueabihf.cmake qemu-arm /usr/arm-linux-gnueabihf"
    "ppc64el toolchain-powerpc64le-linux-gnu.cmake qemu-ppc64le /usr/powerpc64le-linux-gnu"
    "s390x toolchain-s390x-linux-gnu.cmake qemu-s390x /usr/s390x-linux-gnu"
    "riscv64 toolchain-riscv64-linux-gnu.cmake qemu-riscv64 /usr/riscv64-linux-gnu"
)
for platform in "${platforms[@]}"; do
    read -r arch toolchain emulator root <<<"$platform"
    deb=$release/tovrak3-math_1.0_$arch.deb
    [ -f "$deb" ] || { echo "FAIL: $release holds no $(basename "$deb")" >&2; exit 1; }
    label=$(dpkg-deb -f "$deb" Architecture)
    [ "$label" = "$arch" ] || { echo "FAIL: $(basename "$deb") says Architecture: $label" >&2; exit 1; }
    prefix=$work/$arch/root/usr
    mkdir -p "$work/$arch/root"
    dpkg-deb -x "$deb" "$work/$arch/root"
    python3 "$source_dir/tools/crc_stamp.py" verify "$prefix/lib/libtovrak3_math.so.1.0" >/dev/null
    cmp -s "$prefix/share/tovrak3-math/shared_cases.txt" "$source_dir/tests/data/shared_cases.txt" ||
        { echo "FAIL: $(basename "$deb") lacks the case table (share/tovrak3-math/shared_cases.txt)" >&2; exit 1; }

    options=(-Dtovrak3_math_DIR="$prefix/lib/cmake/tovrak3_math" -DCMAKE_BUILD_TYPE=Release)
    [ "$toolchain" = - ] || options+=(--toolchain "$source_dir/cmake/$toolchain")
    cmake -S "$source_dir/tests/consumer" -B "$work/$arch/build" "${options[@]}" >/dev/null
    cmake --build "$work/$arch/build" >/dev/null
    run=("$work/$arch/build/consumer")
    [ "$emulator" = - ] || run=("$emulator" -L "$root" "${run[@]}")
    if ! output=$(LD_LIBRARY_PATH="$prefix/lib" "${run[@]}" 2>&1); then
        echo "FAIL: $arch: the consumer built against the unpacked .deb: $output" >&2
        exit 1
    fi
    echo "$arch: $output"
done

# The command-line program of each .tar.gz, run from the unpacked archive
# with the library beside it in lib/ (under qemu-user but on x86-64): its
# transcript of a fixed set of runs must be the x86-64 program's, byte for byte.
for platform in "${platforms[@]}"; do
    read -r arch toolchain emulator root <<<"$platform"
    mkdir -p "$work/$arch/tgz"
    tar -xzf "$release/tovrak3_math-1.0-Linux-$arch.tar.gz" -C "$work/$arch/tgz"
    program=$work/$arch/tgz/tovrak3_math-1.0-Linux-$arch/bin/tovrak3-math
    [ -x "$program" ] || { echo "FAIL: tovrak3_math-1.0-Linux-$arch.tar.gz lacks bin/tovrak3-math" >&2; exit 1; }
    run=("$program")
    [ "$emulator" = - ] || run=("$emulator" -L "$root" "${run[@]}")
    env -u TOVRAK3_MATH_LIBRARY "$source_dir/tests/package/command_line_transcript.sh" "$work/$arch/runs" "${run[@]}" \
        >"$work/$arch/transcript"
    if ! diff -u "$work/amd64/transcript" "$work/$arch/transcript" >&2; then
        echo "FAIL: $arch: the program of the .tar.gz answers otherwise than the x86-64 one" >&2
        exit 1
    fi
    echo "$arch: bin/tovrak3-math: $(grep -c '^== ' "$work/$arch/transcript") runs as on x86-64"
    # qualify: the package's own library against the package's own table, both found from bin/.
    env -u TOVRAK3_MATH_LIBRARY "${run[@]}" qualify >"$work/$arch/qualify" ||
        { cat "$work/$arch/qualify" >&2; echo "FAIL: $arch: qualify in the unpacked .tar.gz" >&2; exit 1; }
    echo "$arch: bin/tovrak3-math qualify: $(tail -1 "$work/$arch/qualify")"
done
