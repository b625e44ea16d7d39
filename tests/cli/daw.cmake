# Projects of other DAWs in the files mode, and the names mode unchanged.
add_test(NAME cli_other_daws
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/other_daws_cli.sh $<TARGET_FILE:vireloup-cli>)
set_tests_properties(cli_other_daws PROPERTIES TIMEOUT 60)
