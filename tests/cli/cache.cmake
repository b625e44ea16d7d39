# vireloup-cli scan --all-formats and cache, run as built on folders made by
# all_formats_cli.sh.
foreach(case all_formats cache cache_default_folder cache_failures)
  add_test(NAME cli_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/all_formats_cli.sh $<TARGET_FILE:vireloup-cli> ${case})
  set_tests_properties(cli_${case} PROPERTIES TIMEOUT 30)
endforeach()
