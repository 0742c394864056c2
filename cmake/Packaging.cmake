# What `cmake --install` and CPack ship besides the library and its header:
# a CMake package configuration with version compatibility, a pkg-config
# file, and the .tar.gz archive (the Debian packages:
# scripts/build-debian-packages.sh).
include(CMakePackageConfigHelpers)

set(tovrak3_math_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/tovrak3_math")
install(EXPORT tovrak3_math_targets
    NAMESPACE tovrak3_math::
    FILE tovrak3_mathTargets.cmake
    DESTINATION "${tovrak3_math_cmake_dir}"
    COMPONENT development)
configure_package_config_file(
    "${PROJECT_SOURCE_DIR}/cmake/tovrak3_mathConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/tovrak3_mathConfig.cmake"
    INSTALL_DESTINATION "${tovrak3_math_cmake_dir}")
# 1.x serves every request for 1.y with y <= x; 2.0 will not pass for 1.0.
write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/tovrak3_mathConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
install(FILES
    "${PROJECT_BINARY_DIR}/tovrak3_mathConfig.cmake"
    "${PROJECT_BINARY_DIR}/tovrak3_mathConfigVersion.cmake"
    DESTINATION "${tovrak3_math_cmake_dir}"
    COMPONENT development)

# pkg-config: the way from the .pc file's folder back up to the prefix.
file(RELATIVE_PATH pc_prefix_from_pcfiledir
    "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" pc_prefix_from_pcfiledir "${pc_prefix_from_pcfiledir}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/tovrak3_math.pc.in"
    "${PROJECT_BINARY_DIR}/tovrak3_math.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/tovrak3_math.pc"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
    COMPONENT development)

# The Pascal unit for Free Pascal and Delphi hosts, with the development
# files: in the Windows ZIP at the top beside examples/, elsewhere in the
# data folder (share/tovrak3-math/pascal/).
if(WIN32)
    set(tovrak3_math_pascal_dir pascal)
else()
    set(tovrak3_math_pascal_dir "${CMAKE_INSTALL_DATAROOTDIR}/tovrak3-math/pascal")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/pascal/tovrak3_math.pas" DESTINATION "${tovrak3_math_pascal_dir}"
        COMPONENT development)

# The license: in the .tar.gz as Debian's copyright file (component
# `archive`: each Debian package gets its own from
# scripts/build-debian-packages.sh), in the Windows ZIP at the top, beside a
# README for Windows users. The .tar.gz carries a README of its own beside
# the copyright file, the development .deb the same one.
if(WIN32)
    include(WindowsPackage)
else()
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/tovrak3-math"
            RENAME copyright COMPONENT archive)
    # A README of the archive's own: what it holds, where the pages are.
    install(FILES "${CMAKE_CURRENT_LIST_DIR}/linux-package/README.md"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/tovrak3-math" COMPONENT archive)
endif()

# CPack runs the same install, every component in one archive, the CRC-32
# re-stamp included, so the packaged library verifies; stripping happens
# inside that install, before the stamp. The Debian packages, one per
# component with the multiarch layout, are made by
# scripts/build-debian-packages.sh.
set(CPACK_PACKAGE_NAME tovrak3_math)
set(CPACK_PACKAGE_VENDOR "The tovrak3_math developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR TGZ)
endif()
# The architecture the library is built for, not the build machine's:
# Debian's name for the target processor, which names the .tar.gz.
set(tovrak3_math_debian_architectures
    "x86_64=amd64" "AMD64=amd64" "amd64=amd64" "i386=i386" "i486=i386" "i586=i386" "i686=i386" "x86=i386"
    "aarch64=arm64" "armv7l=armhf" "ppc64le=ppc64el" "s390x=s390x" "riscv64=riscv64")
foreach(pair IN LISTS tovrak3_math_debian_architectures)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 processor)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL processor)
        list(GET pair 1 tovrak3_math_debian_architecture)
    endif()
endforeach()
if(TOVRAK3_MATH_TARGET_X86 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(tovrak3_math_debian_architecture i386)  # also -m32 on an x86-64 machine
endif()
# One .tar.gz per processor, named by Debian's architecture as the .debs are:
# tovrak3_math-1.0-Linux-arm64.tar.gz.
if(NOT WIN32 AND tovrak3_math_debian_architecture)
    set(CPACK_SYSTEM_NAME "Linux-${tovrak3_math_debian_architecture}")
endif()
# Archives that depend on their contents only (cmake/NormalizeArchives.cmake).
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/NormalizeArchives.cmake")
set(CPACK_TOVRAK3_MATH_PYTHON "${Python3_EXECUTABLE}")
set(CPACK_TOVRAK3_MATH_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
include(CPack)
