# Installed with the Windows package only, read by tovrak3_mathConfig.cmake:
# the import library that fits the consumer's toolchain. The exported target
# names mingw-w64's lib/libtovrak3_math.dll.a, which Microsoft-compatible
# linkers do not take everywhere (lld-link refuses the 32-bit one under
# /safeseh). Compilers with Microsoft's ABI (cl, clang-cl, clang for a
# *-windows-msvc target) say so in CMake's compiler identification: MSVC as
# their compiler or the compiler they simulate. They get lib/tovrak3_math.lib.
get_property(tovrak3_math_languages GLOBAL PROPERTY ENABLED_LANGUAGES)
set(tovrak3_math_msvc_abi OFF)
foreach(language IN LISTS tovrak3_math_languages)
    if(language MATCHES "^(C|CXX)$"
       AND (CMAKE_${language}_COMPILER_ID STREQUAL "MSVC" OR CMAKE_${language}_SIMULATE_ID STREQUAL "MSVC"))
        set(tovrak3_math_msvc_abi ON)
    endif()
endforeach()
if(tovrak3_math_msvc_abi)
    get_target_property(tovrak3_math_configurations tovrak3_math::tovrak3_math IMPORTED_CONFIGURATIONS)
    foreach(configuration IN LISTS tovrak3_math_configurations)
        get_target_property(tovrak3_math_mingw_import tovrak3_math::tovrak3_math IMPORTED_IMPLIB_${configuration})
        get_filename_component(tovrak3_math_lib_dir "${tovrak3_math_mingw_import}" DIRECTORY)
        set_target_properties(tovrak3_math::tovrak3_math PROPERTIES
            IMPORTED_IMPLIB_${configuration} "${tovrak3_math_lib_dir}/tovrak3_math.lib")
    endforeach()
endif()
unset(tovrak3_math_languages)
unset(tovrak3_math_msvc_abi)
unset(tovrak3_math_configurations)
unset(tovrak3_math_mingw_import)
unset(tovrak3_math_lib_dir)
