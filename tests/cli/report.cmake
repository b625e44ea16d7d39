# End-to-end tests of `vireloup-cli report` on a small fixture library.
foreach(scenario projects folders session failures descriptors write_protected)
  add_test(NAME cli_report_${scenario}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/report_test.sh $<TARGET_FILE:vireloup-cli>
            ${PROJECT_SOURCE_DIR}/tests/data/cli-report ${scenario})
  set_tests_properties(cli_report_${scenario} PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
endforeach()

# The same in the files mode, on its own fixture.
foreach(scenario files ignore_offline default_resource_folder unreadable_cache session failures)
  add_test(NAME cli_report_files_${scenario}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/report_files_test.sh $<TARGET_FILE:vireloup-cli>
            ${PROJECT_SOURCE_DIR}/tests/data/cli-report-files ${scenario})
  set_tests_properties(cli_report_files_${scenario} PROPERTIES TIMEOUT 60)
endforeach()

# A folder deep below a folder of projects that cannot be listed is named by
# every command that lists folders of projects (POSIX permissions).
if(NOT WIN32)
  add_test(NAME cli_unlisted_folders
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/unlisted_folders.sh $<TARGET_FILE:vireloup-cli>)
  set_tests_properties(cli_unlisted_folders PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
endif()
