# What both mingw-w64 toolchain files share; they set TOOLCHAIN_PREFIX and
# CMAKE_SYSTEM_PROCESSOR first.
#
# The "-win32" flavour: its libstdc++ uses Win32 threads, so a static link
# pulls in no winpthread and the DLL imports KERNEL32 and msvcrt only.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_OBJDUMP ${TOOLCHAIN_PREFIX}-objdump)
# `cmake --install --strip` and CPack leave the DLL as linked (without
# symbols already): strip would put a time stamp into its PE header.
set(CMAKE_STRIP true)

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under wine, in a prefix of their own inside the build
# tree (the test set-up creates it; TOVRAK3_MATH_WINEPREFIX names another,
# which CI shares between both DLLs' trees), with wine's diagnostics off.
# Debian's `wine` starts 32-bit and 64-bit programs alike, through wine's
# 32-bit loader; 64-bit programs go straight to `wine64` (in /usr/lib/wine),
# which spares them that loader (under emulation where the kernel runs no
# 32-bit programs: scripts/enable-i386-programs.sh).
find_program(TOVRAK3_MATH_WINE NAMES ${TOVRAK3_MATH_WINE_NAMES} wine PATHS /usr/lib/wine)
# The prefix is a 64-bit one, set up by wine64 where it is installed: 32-bit
# programs run in it as they do on 64-bit Windows (WoW64), and wine's own
# programs of each session (wineboot, services, device host) are 64-bit
# ones, which no emulator slows down; in a 32-bit prefix each of them, too,
# would run under qemu-i386.
find_program(TOVRAK3_MATH_WINE64 NAMES wine64 PATHS /usr/lib/wine)
if(NOT DEFINED TOVRAK3_MATH_WINEPREFIX)
    set(TOVRAK3_MATH_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
endif()
# The tests' wine session is kept alive by its server (cmake/wine_session.sh).
find_program(TOVRAK3_MATH_WINESERVER NAMES wineserver PATHS /usr/lib/wine)
if(TOVRAK3_MATH_WINE)
    set(wine_environment env "WINEPREFIX=${TOVRAK3_MATH_WINEPREFIX}" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
                             QEMU_RESERVED_VA=0xffff0000)
    # No Mono or Gecko: the prefix is created without asking to download them.
    # Through wine_run.sh: a test ends when its program does, not when wine's
    # own processes let go of its output. QEMU_RESERVED_VA: under qemu-i386
    # wine needs the whole 4 GiB address space reserved for it, or it fails
    # to place its shared user data where the host's own mappings happen to
    # lie ("failed to map the shared user data"); elsewhere it is not read.
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine_run.sh" ${wine_environment} "${TOVRAK3_MATH_WINE}")
    # What sets the prefix up (tests/windows).
    if(TOVRAK3_MATH_WINE64)
        set(TOVRAK3_MATH_WINE_SETUP "${CMAKE_CURRENT_LIST_DIR}/wine_run.sh" ${wine_environment} "${TOVRAK3_MATH_WINE64}")
    else()
        set(TOVRAK3_MATH_WINE_SETUP ${CMAKE_CROSSCOMPILING_EMULATOR})
    endif()
endif()

# Test programs carry their C++ runtime, as the DLL does, so that wine needs
# nothing beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
