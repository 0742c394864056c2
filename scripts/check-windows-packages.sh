#!/usr/bin/env bash
# Unpacks each Windows ZIP of a release folder and builds a host against it
# twice: the Microsoft way (clang for the *-pc-windows-msvc target, lld-link,
# the package's tovrak3_math.lib) and the mingw-w64 way (gcc, the package's
# libtovrak3_math.dll.a); runs both under wine beside the package's DLL.
#   scripts/check-windows-packages.sh RELEASE_DIR
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: scripts/check-windows-packages.sh RELEASE_DIR" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
release=$(cd "$1" && pwd)
consumer=$source_dir/tests/windows/package
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine wineboot -i >/dev/null 2>&1

for arch in win32 win64; do
    if [ "$arch" = win32 ]; then
        msvc_target=i686-pc-windows-msvc dlltool_machine=i386 mingw=i686-w64-mingw32 entry=_packageConsumerStart
        kernel32_def=$consumer/kernel32.def
    else
        msvc_target=x86_64-pc-windows-msvc dlltool_machine=i386:x86-64 mingw=x86_64-w64-mingw32 entry=packageConsumerStart
        # No stdcall decoration on x64.
        kernel32_def=$work/kernel32-x64.def
        sed 's/@[0-9]*$//' "$consumer/kernel32.def" > "$kernel32_def"
    fi
    zip=$release/tovrak3_math-1.0-$arch.zip
    unzip -q "$zip" -d "$work/$arch"
    package=$work/$arch/tovrak3_math-1.0-$arch
    for file in bin/tovrak3_math.dll lib/tovrak3_math.lib lib/libtovrak3_math.dll.a lib/tovrak3_math.def \
                include/tovrak3_math.h README.md LICENSE; do
        [ -f "$package/$file" ] || { echo "FAIL: $(basename "$zip") lacks $file" >&2; exit 1; }
    done
    run=$work/$arch/run
    mkdir "$run"
    cp "$package/bin/tovrak3_math.dll" "$run/"

    # Microsoft's way: an MSVC-target object, linked by lld-link with the
    # package's .lib and an import library for the three KERNEL32 functions.
    llvm-dlltool -m "$dlltool_machine" -k -d "$kernel32_def" -l "$work/$arch/kernel32.lib"
    clang --target="$msvc_target" -ffreestanding -O1 -Wall -Werror -I "$package/include" \
        -c "$consumer/package_consumer.c" -o "$work/$arch/consumer.obj"
    lld-link /nologo /nodefaultlib /subsystem:console /entry:packageConsumerStart \
        "$work/$arch/consumer.obj" "$package/lib/tovrak3_math.lib" "$work/$arch/kernel32.lib" \
        /out:"$run/consumer_msvc.exe"

    # mingw-w64's way: gcc with the package's .dll.a.
    "$mingw-gcc" -ffreestanding -O1 -Wall -Werror -nostdlib -Wl,-e,"$entry" -I "$package/include" \
        "$consumer/package_consumer.c" -L "$package/lib" -ltovrak3_math -lkernel32 -o "$run/consumer_mingw.exe"

    for host in consumer_msvc consumer_mingw; do
        if ! output=$(cd "$run" && wine "./$host.exe" 2>&1); then
            echo "FAIL: $arch $host: $output" >&2
            exit 1
        fi
        echo "$arch $host: $output"
    done
done
