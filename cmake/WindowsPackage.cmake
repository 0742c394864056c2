# What the Windows ZIP holds beside the DLL and mingw's import library
# (lib/libtovrak3_math.dll.a): the import library that Microsoft-compatible
# linkers read (lib/tovrak3_math.lib), made by llvm-dlltool from the .def,
# and the .def itself. On 32-bit x86 the library's symbols carry the cdecl
# underscore (_tovrak3Math_...) and bind to the undecorated export names.
# At the top a README of its own for Windows users and the license, a sample
# host in examples/, and the CRC-32 checker in tools/.
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${CMAKE_CURRENT_LIST_DIR}/windows-package/README.md" DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/examples/windows/sample_host.c" DESTINATION examples)
install(FILES "${PROJECT_SOURCE_DIR}/tools/crc_stamp.py" DESTINATION tools)
# The table of cases every build reproduces, beside the DLL it checks.
install(FILES "${TOVRAK3_MATH_CASE_TABLE}" DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT program)

find_program(TOVRAK3_MATH_LLVM_DLLTOOL llvm-dlltool)
set(def_file "${PROJECT_SOURCE_DIR}/src/tovrak3_math.def")
install(FILES "${def_file}" DESTINATION "${CMAKE_INSTALL_LIBDIR}")
if(NOT TOVRAK3_MATH_LLVM_DLLTOOL)
    message(WARNING "llvm-dlltool not found (Debian package llvm): the package lacks tovrak3_math.lib")
    return()
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(dlltool_machine i386:x86-64)
else()
    set(dlltool_machine i386)
endif()
set(msvc_import_library "${PROJECT_BINARY_DIR}/tovrak3_math.lib")
add_custom_command(OUTPUT "${msvc_import_library}"
    COMMAND "${TOVRAK3_MATH_LLVM_DLLTOOL}" -m ${dlltool_machine} -d "${def_file}" -l "${msvc_import_library}"
    DEPENDS "${def_file}"
    COMMENT "Import library for Microsoft-compatible linkers: tovrak3_math.lib"
    VERBATIM)
add_custom_target(tovrak3_math_msvc_import_library ALL DEPENDS "${msvc_import_library}")
install(FILES "${msvc_import_library}" DESTINATION "${CMAKE_INSTALL_LIBDIR}")
# With the .lib in the package, its CMake configuration hands it to
# Microsoft-ABI consumers.
install(FILES "${CMAKE_CURRENT_LIST_DIR}/tovrak3_mathImportLibrary.cmake"
        DESTINATION "${CMAKE_INSTALL_LIBDIR}/cmake/tovrak3_math")
