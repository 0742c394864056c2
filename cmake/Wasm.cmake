# tovrak3_math.wasm: the library's sources, with the same numeric rules, as
# a WebAssembly module for JavaScript hosts (javascript/).
#
# The module imports nothing and exports the four functions under their
# names, its linear memory ("memory") and "__heap_base", the first byte no
# static data or stack uses. The library never allocates, so the module holds
# no allocator: the binding places the caller's arrays and text buffers from
# __heap_base on and grows the memory when an array needs more.
#
# WebAssembly arithmetic is binary64 with each operation rounded to nearest,
# ties to even; fused multiply-add only where the code asks for it, and
# -ffp-contract=off keeps the compiler from asking.
include("${PROJECT_SOURCE_DIR}/src/sources.cmake")
set(tovrak3_math_wasm_sources ${tovrak3_math_sources})
list(TRANSFORM tovrak3_math_wasm_sources PREPEND "${PROJECT_SOURCE_DIR}/src/")

set(tovrak3_math_wasm_exports
    tovrak3Math_translateResults
    tovrak3Math_translateResultsFloat
    tovrak3Math_povCheckValueAbs
    tovrak3Math_povCheckValueProc
    __heap_base)

add_executable(tovrak3_math ${tovrak3_math_wasm_sources})
target_include_directories(tovrak3_math PRIVATE
    "${PROJECT_SOURCE_DIR}/include" "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/src/check")
target_compile_definitions(tovrak3_math PRIVATE TOVRAK3_MATH_BUILDING)
tovrak3_math_numeric_flags(tovrak3_math)
tovrak3_math_reproducible_compile(tovrak3_math)
# No exceptions or run-time type information: the library uses neither.
target_compile_options(tovrak3_math PRIVATE -fno-exceptions -fno-rtti)
# A module, not a program: no start file, no entry point; only the exports
# above, no name section.
target_link_options(tovrak3_math PRIVATE -nostartfiles "LINKER:--no-entry" "LINKER:--strip-all"
    "LINKER:--stack-first" "LINKER:-z,stack-size=65536")
foreach(name IN LISTS tovrak3_math_wasm_exports)
    target_link_options(tovrak3_math PRIVATE "LINKER:--export=${name}")
endforeach()
set_target_properties(tovrak3_math PROPERTIES OUTPUT_NAME tovrak3_math SUFFIX ".wasm")

# The last change to the linked file: its own CRC-32 in the identification text.
add_custom_command(TARGET tovrak3_math POST_BUILD
    COMMAND "${Python3_EXECUTABLE}" "${TOVRAK3_MATH_CRC_STAMP}" stamp "$<TARGET_FILE:tovrak3_math>"
    VERBATIM)

install(FILES "$<TARGET_FILE:tovrak3_math>" DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT runtime)

# tovrak3_review.wasm: the command line's check and translate commands for
# the review page (web/), the library's functions imported from the page,
# which takes them from tovrak3_math.wasm. Its imports beyond those are the
# few WASI calls of the C library's stdio (stdout, stderr), which the page
# answers.
find_path(TOVRAK3_MATH_FAST_FLOAT_INCLUDE fast_float/fast_float.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT TOVRAK3_MATH_FAST_FLOAT_INCLUDE)
    message(FATAL_ERROR "fast_float's headers are missing (Debian: libfast-float-dev)")
endif()
file(COPY "${TOVRAK3_MATH_FAST_FLOAT_INCLUDE}/fast_float" DESTINATION "${CMAKE_CURRENT_BINARY_DIR}/third_party")
set(tovrak3_review_sources
    cli/block_pipeline.cpp
    cli/check_command.cpp
    cli/translate_command.cpp
    cli/options.cpp
    cli/dialect_options.cpp
    cli/failure.cpp
    cli/measurement_reader.cpp
    cli/number_field.cpp
    cli/number_text.cpp
    cli/record_boundaries.cpp
    cli/npy.cpp
    web/module/review_module.cpp)
list(TRANSFORM tovrak3_review_sources PREPEND "${PROJECT_SOURCE_DIR}/")
add_executable(tovrak3_review ${tovrak3_review_sources})
target_include_directories(tovrak3_review PRIVATE "${PROJECT_SOURCE_DIR}/cli" "${PROJECT_SOURCE_DIR}/include")
target_include_directories(tovrak3_review SYSTEM PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/third_party")
tovrak3_math_numeric_flags(tovrak3_review)
tovrak3_math_reproducible_compile(tovrak3_review)
# The program's classes keep members for the files and terminals this module
# replaces (review_module.cpp); clang sees them unused there.
set_source_files_properties("${PROJECT_SOURCE_DIR}/web/module/review_module.cpp" PROPERTIES
    COMPILE_OPTIONS -Wno-unused-private-field)
target_link_options(tovrak3_review PRIVATE -nostartfiles "LINKER:--no-entry" "LINKER:--strip-all"
    "LINKER:--export=__wasm_call_ctors")
set_target_properties(tovrak3_review PROPERTIES OUTPUT_NAME tovrak3_review SUFFIX ".wasm")
