# Toolchain of the package test's Microsoft-style CMake build: clang for the
# *-windows-msvc target given as -DCMAKE_C_COMPILER_TARGET=..., linked by
# lld-link, without Microsoft's SDK: the compiler checks build a static
# library instead of a program, and no default Windows libraries are named.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER clang)
set(CMAKE_LINKER lld-link)
set(CMAKE_AR llvm-ar)
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_MT llvm-mt)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "")
