#!/usr/bin/env bash
# The amd64 and i386 Debian packages of a release folder installed side by
# side with dpkg on a Debian 12 system, and a 64-bit and a 32-bit host run on
# it, each finding its own library through the loader's cache (which the
# packages' ldconfig trigger brought up to date), with no LD_LIBRARY_PATH;
# the program's package, when there is one, installed beside them and its
# `tovrak3-math --version` run when it holds the program.
#   scripts/test-debian-multiarch.sh RELEASE_DIR
#   scripts/test-debian-multiarch.sh --prepare   (only makes the chroot below)
#
# The system is a debootstrap chroot (minbase, with libc6:i386 added) made
# once from the Debian mirror apt uses here (DEBIAN_MIRROR overrides it) and
# kept under build/debian-multiarch/ (about 90 s and 250 MB the first time);
# each run works in a fresh copy of it. The hosts are tests/consumer built
# here with gcc and gcc -m32 against the unpacked development packages.
# Needs root.
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: scripts/test-debian-multiarch.sh RELEASE_DIR|--prepare" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
base=$source_dir/build/debian-multiarch/bookworm
version=1.0
fail() {
    echo "FAIL: test-debian-multiarch: $*" >&2
    exit 1
}

debian_mirror() { "$source_dir/scripts/debian-mirror.sh"; }

# The base system, made once: the marker file names what it was made with.
made_with="bookworm minbase libc6:i386"
if ! [ -f "$base/.made-with" ] || [ "$(cat "$base/.made-with")" != "$made_with" ]; then
    "$source_dir/scripts/ensure-packages.sh" roots
    rm -rf "$base"
    mkdir -p "$(dirname "$base")"
    log=$(dirname "$base")/bookworm.log
    mirror=$(debian_mirror)
    echo "test-debian-multiarch: making the bookworm chroot from $mirror"
    if ! { debootstrap --variant=minbase bookworm "$base" "$mirror" &&
           cp /etc/resolv.conf "$base/etc/resolv.conf" &&
           chroot "$base" dpkg --add-architecture i386 &&
           chroot "$base" apt-get update -qq &&
           chroot "$base" apt-get install -y -qq --no-install-recommends libc6:i386 &&
           chroot "$base" apt-get clean; } >"$log" 2>&1; then
        tail -n 20 "$log" >&2
        fail "making the chroot failed (log: $log)"
    fi
    echo "$made_with" >"$base/.made-with"
fi
[ "$1" != --prepare ] || exit 0
release=$(cd "$1" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir "$root"
cp -a "$base/." "$root/"

# The hosts, built against the unpacked development packages of their
# architecture as a user builds against the installed ones.
build_host() {  # arch triplet compiler-flags...
    local arch=$1 triplet=$2
    shift 2
    local unpacked=$work/unpacked-$arch package
    for package in libtovrak3-math1 libtovrak3-math-dev; do
        dpkg-deb -x "$release/${package}_${version}_$arch.deb" "$unpacked"
    done
    gcc-12 "$@" -Wall -Wextra -Werror -I"$unpacked/usr/include" "$source_dir/tests/consumer/consumer.c" \
        -L"$unpacked/usr/lib/$triplet" -ltovrak3_math -o "$root/opt/host-$arch"
}
build_host amd64 x86_64-linux-gnu
build_host i386 i386-linux-gnu -m32 -msse2 -mfpmath=sse

# Both architectures of both library packages in one dpkg call.
debs=()
for package in libtovrak3-math1 libtovrak3-math-dev; do
    for arch in amd64 i386; do
        cp "$release/${package}_${version}_$arch.deb" "$root/tmp/"
        debs+=("/tmp/${package}_${version}_$arch.deb")
    done
done
if ! output=$(chroot "$root" dpkg -i "${debs[@]}" 2>&1); then
    fail "dpkg does not install the amd64 and i386 packages side by side: $output"
fi
installed=$(chroot "$root" dpkg-query -W -f '${Package}:${Architecture} ${Status}\n' 'libtovrak3-math*' | sort)
expected="libtovrak3-math-dev:amd64 install ok installed
libtovrak3-math-dev:i386 install ok installed
libtovrak3-math1:amd64 install ok installed
libtovrak3-math1:i386 install ok installed"
[ "$installed" = "$expected" ] || fail "dpkg lists: $installed"

# The ldconfig trigger has put both files into the loader's cache.
cache=$(chroot "$root" ldconfig -p)
for entry in 'libc6,x86-64 x86_64-linux-gnu' 'libc6 i386-linux-gnu'; do
    read -r kind triplet <<<"$entry"
    grep -qE "^\s*libtovrak3_math\.so\.1 \($kind\) => (/usr)?/lib/$triplet/libtovrak3_math\.so\.1\$" <<<"$cache" ||
        fail "the loader's cache has no libtovrak3_math.so.1 ($kind) in /usr/lib/$triplet (the ldconfig trigger?)"
done

# Each host runs with the library of its own word size, found by the loader.
for arch in amd64 i386; do
    if ! output=$(chroot "$root" env -u LD_LIBRARY_PATH "/opt/host-$arch" 2>&1); then
        fail "the $arch host on the system with both packages: $output"
    fi
    echo "$arch host: $output"
done
# The command line program's package, when the release has one, beside them.
program=tovrak3-math_${version}_amd64.deb
if [ -f "$release/$program" ]; then
    cp "$release/$program" "$root/tmp/"
    if ! output=$(chroot "$root" dpkg -i "/tmp/$program" 2>&1); then
        fail "dpkg does not install $program: $output"
    fi
    if [ -e "$root/usr/bin/tovrak3-math" ]; then
        if ! output=$(chroot "$root" env -u TOVRAK3_MATH_LIBRARY tovrak3-math --version 2>&1); then
            fail "the installed tovrak3-math --version: $output"
        fi
        echo "tovrak3-math --version: $output"
    fi
fi
echo "test-debian-multiarch: libtovrak3-math1 and libtovrak3-math-dev for amd64 and i386 installed together; both hosts run"
