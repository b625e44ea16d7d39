# vireloup-cli hold, restore and held, run as built on trees made by holding_cli.sh.
foreach(case round_trip unused refusals stuck kill_rename kill_copy)
  add_test(NAME cli_holding_${case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/holding_cli.sh $<TARGET_FILE:vireloup-cli> ${case})
  set_tests_properties(cli_holding_${case} PROPERTIES TIMEOUT 60)
endforeach()
