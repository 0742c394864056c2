#!/usr/bin/env bash
# Makes the Debian packages of one built Linux tree, as Debian lays them out:
#   libtovrak3-math1_<version>_<arch>.deb     the library in /usr/lib/<triplet>/,
#                                             Multi-Arch: same, shlibs and symbols,
#                                             ldconfig trigger
#   libtovrak3-math-dev_<version>_<arch>.deb  the header, the .so link, the CMake and
#                                             pkg-config files, the Pascal unit (when built)
#   tovrak3-math_<version>_<arch>.deb         /usr/bin/tovrak3-math and its case table
#                                             (made when the build installs them)
#   scripts/build-debian-packages.sh BUILD_TREE DEBIAN_ARCH OUTDIR
#
# The tree is configured again for the prefix /usr and the multiarch library
# folder, and stays so (nothing is rebuilt; scripts/release.sh makes its
# .tar.gz before), and each install component is staged on its own:
# `runtime`, `development` and `program`. A file installed without a component
# stops the script, so that nothing is left out unseen.
#
# TOVRAK3_MATH_MAINTAINER sets the Maintainer field and the changelog's
# signature: "Name <address>". The version is the project's, without a
# Debian revision: the packaging lives in the project's own source, so the
# packages are native and their changelog is changelog.gz. Time stamps are
# SOURCE_DATE_EPOCH's (else the commit's, else 1970); owners root; the bytes
# depend on the tree's files only.
set -euo pipefail
if [ $# -ne 3 ]; then
    echo "usage: scripts/build-debian-packages.sh BUILD_TREE DEBIAN_ARCH OUTDIR" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "$1" && pwd)
arch=$2
out=$(cd "$3" && pwd)
maintainer=${TOVRAK3_MATH_MAINTAINER:-The tovrak3_math developers <tovrak3-math@example.org>}
if ! [[ $maintainer =~ ^[^\<\>]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]]; then
    echo "build-debian-packages: TOVRAK3_MATH_MAINTAINER must read \"Name <address>\", not \"$maintainer\"" >&2
    exit 2
fi
case $arch in
    amd64) triplet=x86_64-linux-gnu ;;
    i386) triplet=i386-linux-gnu ;;
    arm64) triplet=aarch64-linux-gnu ;;
    armhf) triplet=arm-linux-gnueabihf ;;
    ppc64el) triplet=powerpc64le-linux-gnu ;;
    s390x) triplet=s390x-linux-gnu ;;
    riscv64) triplet=riscv64-linux-gnu ;;
    *) echo "build-debian-packages: no multiarch folder known for the architecture '$arch'" >&2; exit 2 ;;
esac
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 0)}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
[ -n "$version" ] || { echo "build-debian-packages: $tree is no configured build tree" >&2; exit 2; }
export LC_ALL=C TZ=UTC
umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake "$tree" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$triplet" >/dev/null
stage() {  # component folder
    DESTDIR=$2 cmake --install "$tree" --component "$1" --strip >/dev/null
}
stage Unspecified "$work/unspecified"
if [ -d "$work/unspecified" ] && [ -n "$(find "$work/unspecified" ! -type d)" ]; then
    echo "build-debian-packages: installed in no component (no package would hold them):" >&2
    (cd "$work/unspecified" && find . ! -type d | sort) >&2
    exit 1
fi

# The Depends a package's programs and libraries need, from their NEEDED
# entries: the same for every processor, where dpkg-shlibdeps would need the
# target's libraries installed.
needed_packages() {
    local file library
    find "$1" -type f -print0 | sort -z | while IFS= read -r -d '' file; do
        [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
        readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | while read -r library; do
            case $library in
                libc.so.6 | libm.so.6) echo libc6 ;;
                libstdc++.so.6) echo libstdc++6 ;;
                libgcc_s.so.1) echo libgcc-s1 ;;
                libz.so.1) echo zlib1g ;;
                libtovrak3_math.so.1) echo "libtovrak3-math1 (= $version)" ;;
                ld-linux*) ;;
                *) echo "build-debian-packages: ${file#"$1"} needs $library; no package known for it" >&2
                   echo "?" ;;
            esac
        done
    done
}

description_tail=" tovrak3_math is a small shared library of measurement arithmetic for the
 host programs of test stations. It turns blocks of raw 14-bit converter code
 words into physical values (binary64 or binary32), and judges a measured value
 against a reference value, with an absolute tolerance or a tolerance in
 percent, writing the deviation as short fixed-width texts for a test report.
 It has four C functions, keeps no state, and reads or writes no files.
 ."

# package component section multi-arch depends summary-suffix description-last-paragraph
make_package() {
    local package=$1 component=$2 section=$3 multiarch=$4 depends=$5 summary=$6 about=$7
    local root=$work/$package
    mkdir -p "$root"
    stage "$component" "$root"
    if [ -z "$(find "$root" ! -type d)" ]; then
        return 0  # the build installs nothing of this package
    fi
    # A program's package without the program (a build without it) holds
    # the case table alone.
    if [ "$component" = program ] && ! [ -e "$root/usr/bin/tovrak3-math" ]; then
        summary=" - case table"
        about="This package holds the table of cases that every build of the library reproduces, in /usr/share/tovrak3-math/."
    fi
    # @PKG_CONFIG_AND_PASCAL@: the description's end, naming the Pascal unit
    # when the package has one.
    if [ -n "$(find "$root" -name '*.pas' -o -name '*.pp')" ]; then
        about=${about/@PKG_CONFIG_AND_PASCAL@/, the pkg-config file (tovrak3_math) and the Pascal unit}
    else
        about=${about/@PKG_CONFIG_AND_PASCAL@/ and the pkg-config file (tovrak3_math)}
    fi
    [ ! -d "$root/usr/lib/$triplet" ] || find "$root/usr/lib/$triplet" -name '*.so.*' -type f -exec chmod 0644 {} +
    local program
    for program in "$root"/usr/bin/*; do  # each program's manual page
        [ -e "$program" ] || continue
        local page=$source_dir/cmake/debian-package/$(basename "$program").1
        [ -f "$page" ] || { echo "build-debian-packages: no manual page $page for /usr/bin/$(basename "$program")" >&2; exit 1; }
        mkdir -p "$root/usr/share/man/man1"
        gzip -n -9 <"$page" >"$root/usr/share/man/man1/$(basename "$page").gz"
    done
    local doc=$root/usr/share/doc/$package
    mkdir -p "$doc" "$root/DEBIAN"
    cp "$source_dir/LICENSE" "$doc/copyright"
    if [ "$package" = libtovrak3-math-dev ]; then  # what the packages hold, where the pages are
        cp "$source_dir/cmake/linux-package/README.md" "$doc/README.md"
    fi
    {
        echo "tovrak3-math ($version) unstable; urgency=medium"
        echo
        sed 's/^/  /' "$source_dir/cmake/debian-package/changes"
        echo
        echo " -- $maintainer  $(date -u -R -d "@$epoch")"
    } | gzip -n -9 >"$doc/changelog.gz"

    local needed missing
    needed=$(needed_packages "$root")
    missing=$(grep -cx '?' <<<"$needed" || true)
    [ "$missing" -eq 0 ] || exit 1
    depends=$( (tr ',' '\n' <<<"$depends"; echo "$needed") | sed 's/^ *//; /^$/d' | sort -u | paste -sd, | sed 's/,/, /g')
    local size
    size=$(find "$root" -path "$root/DEBIAN" -prune -o ! -type d -printf '%s\n' | awk '{ k += int(($1 + 1023) / 1024) } END { print k }')
    {
        echo "Package: $package"
        [ "$package" = tovrak3-math ] || echo "Source: tovrak3-math"
        echo "Version: $version"
        echo "Architecture: $arch"
        echo "Multi-Arch: $multiarch"
        echo "Maintainer: $maintainer"
        echo "Installed-Size: $size"
        [ -z "$depends" ] || echo "Depends: $depends"
        echo "Section: $section"
        echo "Priority: optional"
        echo "Description: measurement arithmetic for test-station hosts$summary"
        echo "$description_tail"
        fold -s -w 76 <<<"$about" | sed 's/ *$//; s/^/ /'
    } >"$root/DEBIAN/control"
    (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\n' | sort | xargs -r md5sum) >"$root/DEBIAN/md5sums"
    if [ "$component" = runtime ]; then
        echo "libtovrak3_math 1 libtovrak3-math1 (>= $version)" >"$root/DEBIAN/shlibs"
        # Every function the library exports, each there since this version.
        {
            echo "libtovrak3_math.so.1 libtovrak3-math1 #MINVER#"
            echo "* Build-Depends-Package: libtovrak3-math-dev"
            readelf --dyn-syms -W "$root/usr/lib/$triplet/libtovrak3_math.so.1."* |
                awk '$5 == "GLOBAL" && $7 != "UND" && $4 == "FUNC" { print " " $8 "@Base '"$version"'" }' | sort
        } >"$root/DEBIAN/symbols"
        echo "activate-noawait ldconfig" >"$root/DEBIAN/triggers"
    fi
    find "$root" -exec touch -h -d "@$epoch" {} +
    local deb=$out/${package}_${version}_$arch.deb
    SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zgzip -z9 --build "$root" "$deb" >/dev/null
    python3 "$source_dir/tools/normalize_archive.py" "$epoch" "$deb"
}

make_package libtovrak3-math1 runtime libs same "" "" \
    "This package holds the shared library, libtovrak3_math.so.1."
make_package libtovrak3-math-dev development libdevel same "libtovrak3-math1 (= $version)" " - development files" \
    "This package holds what building a host against the library needs: the C header, the link libtovrak3_math.so, the CMake package configuration (find_package(tovrak3_math))@PKG_CONFIG_AND_PASCAL@."
make_package tovrak3-math program science foreign "libtovrak3-math1 (= $version)" " - command line" \
    "This package holds the tovrak3-math command, which translates and checks files of captured measurements with the library, and its table of cases."
