# Builds and runs the consumer program with nothing but pkg-config's answers,
# as a Makefile user would:
#   cmake -DPREFIX=... -DSOURCE=consumer.c -DBINARY=... -DCOMPILER=cc -P pkg_config_consumer.cmake
# Optional: -DFLAGS="..." for the compiler (-m32), -DEMULATOR="..." to run
# the program (qemu-user in a cross build).
foreach(required PREFIX SOURCE BINARY COMPILER LIBDIR)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "pkg_config_consumer.cmake needs -D${required}=...")
    endif()
endforeach()

set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")

function(pkg_config output)
    execute_process(COMMAND pkg-config ${ARGN} tovrak3_math
        OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_VARIABLE complaint RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "pkg-config ${ARGN} tovrak3_math failed: ${complaint}")
    endif()
    set(${output} "${answer}" PARENT_SCOPE)
endfunction()

pkg_config(version --modversion)
if(NOT version STREQUAL "1.0")
    message(FATAL_ERROR "pkg-config --modversion tovrak3_math gives '${version}', not 1.0")
endif()
pkg_config(cflags --cflags)
pkg_config(libs --libs)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
separate_arguments(libs UNIX_COMMAND "${libs}")

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")

execute_process(
    COMMAND "${COMPILER}" ${flags} -std=c11 -Wall -Wextra -Wpedantic -Werror ${cflags} "${SOURCE}" -o "${BINARY}" ${libs}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the consumer does not build with pkg-config's flags")
endif()

# The prefix is not on the loader's path; a user of such a prefix says where it is.
set(ENV{LD_LIBRARY_PATH} "${PREFIX}/${LIBDIR}")
execute_process(COMMAND ${emulator} "${BINARY}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the consumer built with pkg-config's flags fails")
endif()
