# Compiler settings every target of the project shares.
#
# The numeric rules are part of the interface: binary64 arithmetic with each
# operation rounded on its own. So no contraction into fused multiply-add, no
# fast-math, and on 32-bit x86 the SSE2 unit instead of the x87's wider format.
#
# x86 pieces go by the target's processor (a 32-bit x86 one also when built
# with -m32 on x86-64), never by pointer size alone.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|x86_64|AMD64|amd64)$")
    set(TOVRAK3_MATH_TARGET_X86 ON)
else()
    set(TOVRAK3_MATH_TARGET_X86 OFF)
endif()
function(tovrak3_math_numeric_flags target)
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
    if(TOVRAK3_MATH_TARGET_X86 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
        target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(TOVRAK3_MATH_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
