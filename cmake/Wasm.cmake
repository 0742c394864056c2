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
set(tovrak3_math_wasm_sources
    translate/translate_results.cpp
    decimal/significant_digits.cpp
    decimal/exact_decimal.cpp
    decimal/powers_of_ten.cpp
    check/check_value_abs.cpp
    check/tolerance_digits.cpp
    check/judge_deviation.cpp
    check/report_texts.cpp
    check/check_value_proc.cpp
    identity/identification_text.cpp)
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
