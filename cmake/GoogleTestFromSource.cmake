# GoogleTest for a cross build: the distribution ships no library for the
# target, so it is built from the sources of Debian's `googletest` package
# with the target's compiler.
set(TOVRAK3_MATH_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest source tree for cross builds")
if(NOT EXISTS "${TOVRAK3_MATH_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources not found in ${TOVRAK3_MATH_GOOGLETEST_SOURCE}: "
                        "install the Debian package googletest or set TOVRAK3_MATH_GOOGLETEST_SOURCE")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory("${TOVRAK3_MATH_GOOGLETEST_SOURCE}/googletest" "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
if(WIN32)
    # mingw-w64's C++ library uses Win32 threads and has no std::mutex, on
    # which GoogleTest builds its Notification: it gets one of its own.
    target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
    target_compile_options(gtest PUBLIC -include "${CMAKE_CURRENT_LIST_DIR}/gtest_win32_notification.h")
endif()
