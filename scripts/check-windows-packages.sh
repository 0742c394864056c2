#!/usr/bin/env bash
# Unpacks each Windows ZIP of a release folder and uses it as its users do:
#  - a host built against it twice by hand: the Microsoft way (clang for the
#    *-pc-windows-msvc target, lld-link, the package's tovrak3_math.lib) and
#    the mingw-w64 way (gcc, the package's libtovrak3_math.dll.a);
#  - the same host built twice through find_package with CMake, with clang
#    for *-pc-windows-msvc and lld-link, and with mingw-w64's gcc: the
#    package's CMake configuration must pick the import library that fits;
#  - the sample host in examples/ built with the mingw-w64 command line of
#    the package's README, and the DLL's CRC-32 checked with the package's tool.
# Every program runs under wine beside the package's DLL. No Windows SDK is
# needed: the hosts call three KERNEL32 functions, from an import library
# made with llvm-dlltool.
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
# Wine's own processes outlive the programs and go on writing into their
# prefix for a while: a prefix of this script's own has its wine session
# shut down (and waited for) before the folder goes.
remove_work() {
    local prefix
    for prefix in "$work/wineprefix32" "$work/wineprefix64"; do
        if [ -d "$prefix" ]; then
            WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
            WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap remove_work EXIT
# A wine prefix for each architecture: a 32-bit prefix cannot run 64-bit
# programs, and a 64-bit one needs wine's 32-bit half as well. Existing ones
# may be named by TOVRAK3_MATH_WINEPREFIX (32-bit) and TOVRAK3_MATH_WINEPREFIX64:
# creating one takes minutes where wine's 32-bit loader runs under emulation.
prefix32=${TOVRAK3_MATH_WINEPREFIX:-$work/wineprefix32}
prefix64=${TOVRAK3_MATH_WINEPREFIX64:-$work/wineprefix64}
# QEMU_RESERVED_VA: wine's 32-bit loader under qemu-i386 needs the whole
# address space reserved (see cmake/toolchain-mingw-w64-common.cmake).
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" QEMU_RESERVED_VA=0xffff0000
"$source_dir/scripts/enable-i386-programs.sh"

# The x86-64 Linux program's transcript of a fixed set of runs: the Windows
# programs must give it byte for byte (tests/package/command_line_transcript.sh).
tar -xzf "$release/tovrak3_math-1.0-Linux-amd64.tar.gz" -C "$work"
transcript=$source_dir/tests/package/command_line_transcript.sh
linux_program=$work/tovrak3_math-1.0-Linux-amd64/bin/tovrak3-math
env -u TOVRAK3_MATH_LIBRARY "$transcript" "$work/linux-runs" "$linux_program" >"$work/linux-transcript"

for arch in win32 win64; do
    if [ "$arch" = win32 ]; then
        msvc_target=i686-pc-windows-msvc dlltool_machine=i386 mingw=i686-w64-mingw32 entry=_packageConsumerStart
        kernel32_def=$consumer/kernel32.def
        wine_program=wine
        export WINEPREFIX=$prefix32
    else
        msvc_target=x86_64-pc-windows-msvc dlltool_machine=i386:x86-64 mingw=x86_64-w64-mingw32 entry=packageConsumerStart
        # No stdcall decoration on x64.
        kernel32_def=$work/kernel32-x64.def
        sed 's/@[0-9]*$//' "$consumer/kernel32.def" > "$kernel32_def"
        # Straight to wine64: Debian's `wine` would start the 32-bit loader first.
        wine_program=wine
        [ -x /usr/lib/wine/wine64 ] && wine_program=/usr/lib/wine/wine64
        export WINEPREFIX=$prefix64
    fi
    # One wine session for all of this architecture's programs (wine_session.sh).
    if [ -d "$WINEPREFIX" ]; then
        "$source_dir/cmake/wine_session.sh" "$WINEPREFIX"
    else
        "$source_dir/cmake/create_wine_prefix.sh" "$WINEPREFIX" "$source_dir/cmake/wine_run.sh" "$wine_program" >/dev/null
        "$source_dir/cmake/wine_session.sh" --after-wineboot "$WINEPREFIX"
    fi
    zip=$release/tovrak3_math-1.0-$arch.zip
    unzip -q "$zip" -d "$work/$arch"
    package=$work/$arch/tovrak3_math-1.0-$arch
    for file in bin/tovrak3_math.dll bin/tovrak3-math.exe lib/tovrak3_math.lib lib/libtovrak3_math.dll.a lib/tovrak3_math.def \
                lib/cmake/tovrak3_math/tovrak3_mathConfig.cmake lib/cmake/tovrak3_math/tovrak3_mathImportLibrary.cmake \
                include/tovrak3_math.h README.md LICENSE examples/sample_host.c tools/crc_stamp.py \
                pascal/tovrak3_math.pas bin/shared_cases.txt; do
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

    # The README is the Windows user's, not the developer's.
    grep -q '^# tovrak3_math 1.0 for Windows$' "$package/README.md" ||
        { echo "FAIL: $(basename "$zip"): README.md is not the Windows README" >&2; exit 1; }
    python3 "$package/tools/crc_stamp.py" verify "$package/bin/tovrak3_math.dll"

    # Through find_package: each toolchain family must get its own import library.
    cmake -S "$consumer" -B "$work/$arch/cmake_msvc" --toolchain "$consumer/clang-msvc.cmake" \
        -DCMAKE_C_COMPILER_TARGET="$msvc_target" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$package" \
        -DKERNEL32_IMPORT_LIBRARY="$work/$arch/kernel32.lib" -DEXPECTED_IMPORT_LIBRARY=tovrak3_math.lib >/dev/null
    cmake --build "$work/$arch/cmake_msvc" >/dev/null
    cp "$work/$arch/cmake_msvc/package_consumer.exe" "$run/cmake_msvc.exe"
    cmake -S "$consumer" -B "$work/$arch/cmake_mingw" -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$mingw-gcc" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$package" -DKERNEL32_IMPORT_LIBRARY=kernel32 \
        -DEXPECTED_IMPORT_LIBRARY=libtovrak3_math.dll.a >/dev/null
    cmake --build "$work/$arch/cmake_mingw" >/dev/null
    cp "$work/$arch/cmake_mingw/package_consumer.exe" "$run/cmake_mingw.exe"

    # The sample host, as the README builds it with mingw-w64.
    (cd "$package" && "$mingw-gcc" -Wall -Werror -Iinclude examples/sample_host.c -Llib -ltovrak3_math \
        -o "$run/sample_host.exe")

    for host in consumer_msvc consumer_mingw cmake_msvc cmake_mingw sample_host; do
        # Through wine_run.sh: wine's own processes, started by the first
        # program, must not hold the pipe of this command substitution.
        if ! output=$(cd "$run" && "$source_dir/cmake/wine_run.sh" "$wine_program" "./$host.exe" 2>&1); then
            echo "FAIL: $arch $host: $output" >&2
            exit 1
        fi
        echo "$arch $host: $output"
    done

    # The command-line program beside the DLL, which it loads from there.
    env -u TOVRAK3_MATH_LIBRARY "$transcript" "$work/$arch/runs" "$wine_program" \
        "$package/bin/tovrak3-math.exe" >"$work/$arch/transcript"
    if ! diff -u "$work/linux-transcript" "$work/$arch/transcript" >&2; then
        echo "FAIL: $arch: tovrak3-math.exe answers otherwise than the x86-64 Linux program" >&2
        exit 1
    fi
    echo "$arch tovrak3-math.exe: $(grep -c '^== ' "$work/$arch/transcript") runs as on x86-64 Linux"
    # qualify beside the DLL and the table.
    env -u TOVRAK3_MATH_LIBRARY "$source_dir/cmake/wine_run.sh" "$wine_program" "$package/bin/tovrak3-math.exe" \
        qualify >"$work/$arch/qualify" ||
        { cat "$work/$arch/qualify" >&2; echo "FAIL: $arch: tovrak3-math.exe qualify beside the DLL" >&2; exit 1; }
    echo "$arch tovrak3-math.exe qualify: $(tail -1 "$work/$arch/qualify")"

    # The program's own tests under wine64 (a start takes half a second there),
    # the expected values from the x86-64 Linux library through ctypes. Left
    # out: what only POSIX systems have (file modes, links, devices, FIFOs,
    # file size limits, signals, terminals, SIGPIPE, Linux's libm as a library),
    # messages compared with LF line ends (Windows writes CR LF), and tests
    # that run a copy of the program or read the library path it prints,
    # which under wine is a Windows path, and the streaming tests (wine_run.sh
    # passes the output on when the program ends; /dev/zero, SIGPIPE).
    if [ "$arch" = win64 ]; then
        left_out=(
            test_a_replaced_file_keeps_its_mode test_a_new_file_gets_the_umasks_mode
            test_a_symlink_is_followed_to_its_target
            test_a_device_is_written_through test_a_full_device_is_bad_output test_a_fifo_is_written_through
            test_an_output_failing_midway_leaves_the_earlier_file test_an_interrupted_command_leaves_no_temporary_file
            test_progress_on_a_terminal test_no_progress_off_a_terminal test_a_closed_pipe_ends_quietly
            test_a_library_without_the_functions
            test_quoted_fields_are_read_and_written_as_csv test_stdin_and_stdout
            test_verify_a_damaged_copy test_version_with_a_library_that_does_not_verify
            test_the_library_of_the_programs_own_package test_no_library_anywhere_names_every_place_tried
            test_a_pipe_gets_each_row_as_it_is_checked test_an_endless_capture_into_a_closed_pipe_ends_quietly
        )
        selection="not ($(printf '%s or ' "${left_out[@]}") false)"
        run_program_tests() {
            TOVRAK3_MATH_PROGRAM="$package/bin/tovrak3-math.exe" \
            TOVRAK3_MATH_PROGRAM_RUNNER="$source_dir/cmake/wine_run.sh $wine_program" \
            TOVRAK3_MATH_REFERENCE_LIBRARY="$work/tovrak3_math-1.0-Linux-amd64/lib/libtovrak3_math.so.1.0" \
            PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -q -p no:cacheprovider -k "$selection" \
                "$source_dir/tests/command_line" "$@"
        }
        # Once, a single case failed here under wine64 in a CI run and never
        # again in 50 direct runs and 5 runs of this selection: the failures
        # of a first try stay in the log, and only a second failure fails.
        if ! run_program_tests; then
            echo "$arch: the program's tests failed under wine (above); trying them once more" >&2
            run_program_tests
        fi
    fi
done
