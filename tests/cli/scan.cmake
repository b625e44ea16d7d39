# vireloup-cli scan, run as built on trees made by scan_cli.sh.
foreach(case inventory nothing special_files dash_folder full_output usage)
  add_test(NAME cli_scan_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/scan_cli.sh $<TARGET_FILE:vireloup-cli> ${case})
  set_tests_properties(cli_scan_${case} PROPERTIES TIMEOUT 30)
endforeach()
