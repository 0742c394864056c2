# Exploit mitigations for the shipped library file. Each flag is chosen by
# the target's object format and processor, so a cross build for another CPU
# gets only what its compiler and linker know.
#
#   ELF: full RELRO with immediate binding, a non-executable stack, stack
#        canaries (the guard and __stack_chk_fail come from libc), checked
#        copies (_FORTIFY_SOURCE, optimised builds), and on x86 the IBT/SHSTK
#        notes of -fcf-protection.
#   PE:  ASLR (with 64-bit addresses on x64) and DEP. No stack canaries: on
#        mingw-w64 they need libssp, whose guard is a mutable global set by
#        code that runs at load, which the DLL must not have.
function(tovrak3_math_harden_compile target)
    if(WIN32)
        return()
    endif()
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
    target_compile_definitions(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>")
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
        target_compile_options(${target} PRIVATE -fcf-protection=full)
    endif()
endfunction()

function(tovrak3_math_harden_link target)
    if(WIN32)
        target_link_options(${target} PRIVATE "LINKER:--dynamicbase" "LINKER:--nxcompat")
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            target_link_options(${target} PRIVATE "LINKER:--high-entropy-va")
        endif()
    else()
        target_link_options(${target} PRIVATE "LINKER:-z,relro" "LINKER:-z,now" "LINKER:-z,noexecstack")
    endif()
endfunction()
