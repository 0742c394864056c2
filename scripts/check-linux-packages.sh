#!/usr/bin/env bash
# The Debian packages of each Linux processor in a release folder:
#  - lintian on every .deb; an error, or a warning not accepted below, fails;
#  - their control fields (Architecture, Multi-Arch) and where the library lies
#    (/usr/lib/<multiarch triplet>/);
#  - each package's files and links are those docs/linux-packages.md lists for
#    it (tests/docs/check_deb_contents.py), so that the page stays true;
#  - the runtime and development packages unpacked together with
#    `dpkg-deb -x`, and the consumer project (tests/consumer) built against
#    them through find_package with that processor's compiler; run under the
#    processor's emulator (natively on x86-64; qemu-user elsewhere, 32-bit x86
#    included, since not every x86-64 kernel runs 32-bit programs), the
#    library found through LD_LIBRARY_PATH.
# Installed side by side (amd64 and i386): scripts/test-debian-multiarch.sh.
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

"$source_dir/scripts/ensure-packages.sh" release-checks
# Warnings lintian may give that are accepted, each for its reason (none yet).
accepted_warnings=()
suppressed=$(IFS=,; echo "${accepted_warnings[*]}")
if ! lintian --fail-on error,warning ${suppressed:+--suppress-tags "$suppressed"} "$release"/*.deb; then
    echo "FAIL: lintian finds errors or warnings in the .deb files (above)" >&2
    exit 1
fi
echo "lintian: $(find "$release" -maxdepth 1 -name '*.deb' | wc -l) packages without error or warning"

# Debian's architecture, its multiarch triplet, the toolchain file (-: the
# build machine's compiler), qemu-user and the target's library root for it
# (-: native).
platforms=(
    "amd64 x86_64-linux-gnu - - -"
    "i386 i386-linux-gnu toolchain-i686-linux-gnu.cmake qemu-i386 /"
    "arm64 aarch64-linux-gnu toolchain-aarch64-linux-gnu.cmake qemu-aarch64 /usr/aarch64-linux-gnu"
    "armhf arm-linux-gnueabihf toolchain-arm-linux-gnueabihf.cmake qemu-arm /usr/arm-linux-gnueabihf"
    "ppc64el powerpc64le-linux-gnu toolchain-powerpc64le-linux-gnu.cmake qemu-ppc64le /usr/powerpc64le-linux-gnu"
    "s390x s390x-linux-gnu toolchain-s390x-linux-gnu.cmake qemu-s390x /usr/s390x-linux-gnu"
    "riscv64 riscv64-linux-gnu toolchain-riscv64-linux-gnu.cmake qemu-riscv64 /usr/riscv64-linux-gnu"
)
for platform in "${platforms[@]}"; do
    read -r arch triplet toolchain emulator root <<<"$platform"
    mkdir -p "$work/$arch/root"
    for package in libtovrak3-math1 libtovrak3-math-dev; do
        deb=$release/${package}_1.0_$arch.deb
        [ -f "$deb" ] || { echo "FAIL: $release holds no $(basename "$deb")" >&2; exit 1; }
        fields="$(dpkg-deb -f "$deb" Architecture) $(dpkg-deb -f "$deb" Multi-Arch)"
        [ "$fields" = "$arch same" ] || { echo "FAIL: $(basename "$deb") says Architecture, Multi-Arch: $fields" >&2; exit 1; }
        dpkg-deb -x "$deb" "$work/$arch/root"
    done
    prefix=$work/$arch/root/usr
    libdir=$prefix/lib/$triplet
    python3 "$source_dir/tools/crc_stamp.py" verify "$libdir/libtovrak3_math.so.1.0" >/dev/null
    listing=$(dpkg-deb -c "$release/libtovrak3-math1_1.0_$arch.deb")
    grep -q " ./usr/lib/$triplet/libtovrak3_math.so.1 -> " <<<"$listing" ||
        { echo "FAIL: libtovrak3-math1_1.0_$arch.deb has no link libtovrak3_math.so.1 in /usr/lib/$triplet" >&2; exit 1; }
    # The program's package: the case table the library reproduces.
    program=$release/tovrak3-math_1.0_$arch.deb
    [ -f "$program" ] || { echo "FAIL: $release holds no $(basename "$program")" >&2; exit 1; }
    dpkg-deb -x "$program" "$work/$arch/root"
    cmp -s "$prefix/share/tovrak3-math/shared_cases.txt" "$source_dir/case_table/shared_cases.txt" ||
        { echo "FAIL: $(basename "$program") lacks the case table (share/tovrak3-math/shared_cases.txt)" >&2; exit 1; }
    # Every file of the three packages is one the Linux packages page lists, and the reverse.
    python3 "$source_dir/tests/docs/check_deb_contents.py" "$source_dir/docs/linux-packages.md" "$triplet" \
        "$release/libtovrak3-math1_1.0_$arch.deb" "$release/libtovrak3-math-dev_1.0_$arch.deb" "$program"

    # pkg-config, from the multiarch folder, names that folder and the header's.
    pc_libdir=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --variable=libdir tovrak3_math)
    pc_includedir=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --variable=includedir tovrak3_math)
    [ "$(realpath "$pc_libdir")" = "$libdir" ] && [ "$(realpath "$pc_includedir")" = "$prefix/include" ] ||
        { echo "FAIL: $arch: tovrak3_math.pc names $pc_libdir and $pc_includedir" >&2; exit 1; }

    options=(-Dtovrak3_math_DIR="$libdir/cmake/tovrak3_math" -DCMAKE_BUILD_TYPE=Release)
    [ "$toolchain" = - ] || options+=(--toolchain "$source_dir/cmake/$toolchain")
    cmake -S "$source_dir/tests/consumer" -B "$work/$arch/build" "${options[@]}" >/dev/null
    cmake --build "$work/$arch/build" >/dev/null
    run=("$work/$arch/build/consumer")
    [ "$emulator" = - ] || run=("$emulator" -L "$root" "${run[@]}")
    if ! output=$(LD_LIBRARY_PATH="$libdir" "${run[@]}" 2>&1); then
        echo "FAIL: $arch: the consumer built against the unpacked .deb files: $output" >&2
        exit 1
    fi
    echo "$arch: $output"
done

# The command-line program of each .tar.gz, run from the unpacked archive
# with the library beside it in lib/ (under qemu-user but on x86-64): its
# transcript of a fixed set of runs must be the x86-64 program's, byte for byte.
for platform in "${platforms[@]}"; do
    read -r arch _ _ emulator root <<<"$platform"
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
