# `vireloup-cli analyze`, run as a user would, on the project fixtures.
set(_projects ${PROJECT_SOURCE_DIR}/tests/data/projects)
set(_golden ${CMAKE_CURRENT_SOURCE_DIR}/analyze_golden)

function(vireloup_cli_analyze_test name)
  cmake_parse_arguments(ARG "" "STATUS;STDOUT;STDERR;SESSION" "ARGS" ${ARGN})
  string(REPLACE ";" "|" args "${ARG_ARGS}")
  set(defines -DCLI=$<TARGET_FILE:vireloup-cli> -DWORKDIR=${_projects} "-DARGS=${args}"
              -DEXPECT_STATUS=${ARG_STATUS} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}")
  if(ARG_STDOUT)
    list(APPEND defines -DEXPECT_STDOUT=${_golden}/${ARG_STDOUT})
  endif()
  if(DEFINED ARG_STDERR)
    list(APPEND defines "-DEXPECT_STDERR=${ARG_STDERR}")
  endif()
  if(ARG_SESSION)
    list(APPEND defines -DSESSION=${CMAKE_CURRENT_BINARY_DIR}/${name}.vrl
         -DEXPECT_SESSION=${_golden}/${ARG_SESSION})
  endif()
  add_test(NAME cli.${name} COMMAND ${CMAKE_COMMAND} ${defines} -P ${CMAKE_CURRENT_SOURCE_DIR}/analyze_run.cmake)
  set_tests_properties(cli.${name} PROPERTIES TIMEOUT 60)
endfunction()

# Argument order kept (not alphabetical), names sorted by code point, UTF-8
# written as itself, a name with a backslash escaped.
vireloup_cli_analyze_test(analyze.projects STATUS 0 STDOUT projects.json STDERR ""
  ARGS analyze vst-and-vsti.rpp mixing-template.rpp sorting.rpp master-template.rpp vst3-chain.rpp)

# Unreadable projects: one line each on standard error, the others printed.
vireloup_cli_analyze_test(analyze.unreadable STATUS 1 STDOUT unreadable.json
  STDERR "^Error reading missing\\.rpp: No such file or directory\n$"
  ARGS analyze missing.rpp vst3-chain.rpp)

# A folder stands for the projects below it, sorted by path, Reaper's backups
# left out; files keep their place and their key as given.
vireloup_cli_analyze_test(analyze.project_folders STATUS 0 STDOUT project-folders.json STDERR ""
  ARGS analyze vst3-chain.rpp ../project-library/)
vireloup_cli_analyze_test(analyze.nothing_readable STATUS 1 STDOUT empty.json
  STDERR "^Error reading missing\\.rpp: No such file or directory\n$"
  ARGS analyze missing.rpp)

# Usage errors.
vireloup_cli_analyze_test(analyze.no_projects STATUS 2 STDERR "projects is required" ARGS analyze)
vireloup_cli_analyze_test(analyze.unknown_option STATUS 2 ARGS analyze --bogus vst3-chain.rpp)
vireloup_cli_analyze_test(analyze.folders_without_session STATUS 2 STDERR "--folders requires --save-session"
  ARGS analyze vst3-chain.rpp --folders /plugins)
vireloup_cli_analyze_test(analyze.help STATUS 0 ARGS analyze --help)

# The session the window holds after its analysis run: step 2, the projects
# once each with absolute paths (as the window's dialogs give them), the
# failed one listed but not analysed. (Absolute paths have the Windows form
# under Wine: checked by scripts/test-windows.sh.)
if(NOT WIN32)
  vireloup_cli_analyze_test(analyze.save_session STATUS 1 STDOUT session-run.json SESSION session.vrl
    ARGS analyze vst3-chain.rpp missing.rpp ./vst3-chain.rpp vst-and-vsti.rpp
         --save-session ${CMAKE_CURRENT_BINARY_DIR}/analyze.save_session.vrl --folders /plugins/vst "/plugins/vst 3"
         plugins/./x64/)
endif()

# A session that cannot be written: the names are still printed, the status is 1.
vireloup_cli_analyze_test(analyze.session_unwritable STATUS 1 STDOUT unreadable.json
  STDERR "^Unable to save session: .*No such file or directory\n$"
  ARGS analyze vst3-chain.rpp --save-session ${CMAKE_CURRENT_BINARY_DIR}/no-such-folder/session.vrl)

# Output that cannot be written: a full standard output, a session that
# cannot name a path (shell scripts, not run for Windows).
if(NOT WIN32)
  foreach(case not_utf8 not_utf8_keys full_output)
    add_test(NAME cli.analyze.${case}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/analyze_cases.sh $<TARGET_FILE:vireloup-cli> ${_projects} ${case})
    set_tests_properties(cli.analyze.${case} PROPERTIES TIMEOUT 60)
  endforeach()
endif()

# Reading many projects on several threads.
vireloup_add_gtest(cli_analyze_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/analyze_projects_test.cpp ${PROJECT_SOURCE_DIR}/src/cli/analyze_projects.cpp
  LIBS vireloup_core Threads::Threads)

# Every FX instance with its file, IDs and bypass state, in file order; an
# unreadable project is named on standard error as without --details; a
# path given twice is printed once; a file without instances has [].
vireloup_cli_analyze_test(analyze.details STATUS 1 STDOUT details.json
  STDERR "^Error reading missing\\.rpp: No such file or directory\n$"
  ARGS analyze --details vst3-chain.rpp missing.rpp bypassed-chain.RfxChain vst3-chain.rpp README.md)
vireloup_cli_analyze_test(analyze.details_nothing_readable STATUS 1 STDOUT empty.json
  STDERR "^Error reading missing\\.rpp: No such file or directory\n$"
  ARGS analyze --details missing.rpp)
vireloup_cli_analyze_test(analyze.details_all_read STATUS 0 STDERR ""
  ARGS analyze vst3-chain.rpp --details)
vireloup_cli_analyze_test(analyze.details_with_session STATUS 2 STDERR "excludes --details"
  ARGS analyze --details vst3-chain.rpp --save-session ${CMAKE_CURRENT_BINARY_DIR}/details.vrl)
