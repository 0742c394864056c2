# The qualify command inside the tovrak3-math program: its sources, the case
# table's reader and runner (case_table/), and a copy of the table where the
# package has it, so that qualify run from the build tree finds it as it
# would there.
target_sources(tovrak3-math PRIVATE
    "${CMAKE_CURRENT_LIST_DIR}/qualify.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/qualify_report.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/qualify_recheck.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/qualify_summary.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/qualification_record.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/release_sums.cpp"
    "${CMAKE_CURRENT_LIST_DIR}/whole_file.cpp")
# nlohmann/json's headers, copied into the build tree (cli/CMakeLists.txt).
target_include_directories(tovrak3-math SYSTEM PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/third_party")
target_link_libraries(tovrak3-math PRIVATE tovrak3_case_table)
# The build tree is laid out as the package is: the table in
# ../share/tovrak3-math/ from the program, beside it on Windows.
if(WIN32)
    set(qualify_table_folder "$<TARGET_FILE_DIR:tovrak3-math>")
else()
    set(qualify_table_folder "$<TARGET_FILE_DIR:tovrak3-math>/../share/tovrak3-math")
endif()
add_custom_command(TARGET tovrak3-math POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${qualify_table_folder}"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${TOVRAK3_MATH_CASE_TABLE}"
            "${qualify_table_folder}/shared_cases.txt"
    VERBATIM)
