# The library's sources, relative to src/: the one list that every build of
# the library compiles (the shared library and its tests' objects here, the
# WebAssembly module in cmake/Wasm.cmake).
set(tovrak3_math_sources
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
