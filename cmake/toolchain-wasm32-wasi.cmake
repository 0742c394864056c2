# WebAssembly (wasm32) with clang 14, Debian's wasi-libc and wasm-ld. The
# library file is a module with no imports: JavaScript hosts instantiate it
# as it is (cmake/Wasm.cmake builds it; the top-level CMakeLists.txt turns to
# it when TOVRAK3_MATH_WASM is set).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(TOVRAK3_MATH_WASM ON)
set(TOVRAK3_MATH_WASM_TARGET wasm32-wasi)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TOVRAK3_MATH_WASM_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${TOVRAK3_MATH_WASM_TARGET})
set(CMAKE_EXECUTABLE_SUFFIX ".wasm")
# The compiler checks link a whole program (with wasi-libc's start file).
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
