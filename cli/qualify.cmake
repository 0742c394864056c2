# The qualify command inside the tovrak3-math program: its sources, the shared
# case table's parser and runner, and a copy of the table beside the program,
# so that qualify run from the build tree finds the table as it would in a
# package.
target_sources(tovrak3-math PRIVATE
    "${CMAKE_CURRENT_LIST_DIR}/qualify.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/qualify_report.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/identification_text.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/sha256.cpp")
target_include_directories(tovrak3-math PRIVATE
    "${PROJECT_SOURCE_DIR}/tests/shared_cases" "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/include")
add_custom_command(TARGET tovrak3-math POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${PROJECT_SOURCE_DIR}/tests/data/shared_cases.txt"
            "$<TARGET_FILE_DIR:tovrak3-math>/shared_cases.txt"
    VERBATIM)
