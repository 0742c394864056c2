# The same commit gives the same library file, wherever and whenever it is
# built: no build directory and no link time inside. The CRC-32 in the
# identification text then names the source, not the build.
function(tovrak3_math_reproducible_compile target)
    # Paths in debug information and __FILE__ relative to the trees.
    target_compile_options(${target} PRIVATE
        "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
        "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
endfunction()

function(tovrak3_math_reproducible_link target)
    if(WIN32)
        # The PE header's time stamp stays zero. The DLL is linked without
        # symbols, as it ships: binutils' strip would write the current time
        # (or SOURCE_DATE_EPOCH) into that header, so the mingw toolchain
        # files make installing skip it.
        target_link_options(${target} PRIVATE "LINKER:--no-insert-timestamp" "$<$<NOT:$<CONFIG:Debug>>:-s>")
    endif()
endfunction()
