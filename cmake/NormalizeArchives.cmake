# Run by CPack after it has written the archives (CPACK_POST_BUILD_SCRIPTS):
# sorted members, fixed owners and modes, and every time stamp the commit's
# (SOURCE_DATE_EPOCH when set, else the time of the source tree's last git
# commit, else 1970), so that the archives of one commit are the same bytes
# wherever and whenever they are made.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
    execute_process(COMMAND git -C "${CPACK_TOVRAK3_MATH_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_result)
    if(NOT git_result EQUAL 0 OR epoch STREQUAL "")
        set(epoch 0)
    endif()
endif()
execute_process(COMMAND "${CPACK_TOVRAK3_MATH_PYTHON}" "${CPACK_TOVRAK3_MATH_SOURCE_DIR}/tools/normalize_archive.py"
                        "${epoch}" ${CPACK_PACKAGE_FILES}
                RESULT_VARIABLE normalize_result)
if(NOT normalize_result EQUAL 0)
    message(FATAL_ERROR "could not normalize ${CPACK_PACKAGE_FILES}")
endif()
