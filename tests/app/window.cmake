# Window tests: layout and title image, list commands and step forms, drops
# on the list, the analysis run, and runs through Qt's own dialogs.
add_library(vireloup_window_test_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/window_fixture.cpp)
target_link_libraries(vireloup_window_test_fixture PUBLIC vireloup_gui_test_support)

vireloup_add_gtest(window_image_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_image_test.cpp
  LIBS vireloup_gui_test_support)
vireloup_add_gtest(window_layout_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_layout_test.cpp
  LIBS vireloup_window_test_fixture)
vireloup_add_gtest(window_steps_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_steps_test.cpp
  LIBS vireloup_window_test_fixture)
vireloup_add_gtest(window_analysis_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_analysis_test.cpp
  LIBS vireloup_window_test_fixture)
vireloup_add_gtest(window_real_dialogs_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_real_dialogs_test.cpp
  LIBS vireloup_window_test_fixture
  TIMEOUT 60)
vireloup_add_gtest(window_match_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_match_test.cpp
  LIBS vireloup_window_test_fixture)
vireloup_add_gtest(window_drops_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_drops_test.cpp
  LIBS vireloup_window_test_fixture)
vireloup_add_gtest(results_window_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/results_window_test.cpp
  LIBS vireloup_window_test_fixture)
vireloup_add_gtest(holding_actions_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/holding_actions_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/holding_qt_dialogs_test.cpp
          ${PROJECT_SOURCE_DIR}/tests/holding/fault_disk.cpp
  LIBS vireloup_window_test_fixture)
target_include_directories(holding_actions_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/holding)

# The demo flow run by scripts/test-windows.sh under Wine on a virtual X
# server (and on Linux for its report): not a CTest test, it takes its files
# on the command line.
add_executable(window_demo_run ${CMAKE_CURRENT_LIST_DIR}/window_demo_run.cpp)
target_link_libraries(window_demo_run PRIVATE vireloup_window_test_fixture)
target_compile_definitions(window_demo_run PRIVATE VIRELOUP_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
# The step window shown for scripts/screenshot-steps.sh (Xvfb); not a CTest
# test.
if(NOT WIN32)
  add_executable(window_screenshot_run ${CMAKE_CURRENT_LIST_DIR}/window_screenshot_run.cpp)
  target_link_libraries(window_screenshot_run PRIVATE vireloup_window_test_fixture)
  target_compile_definitions(window_screenshot_run PRIVATE VIRELOUP_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
endif()
if(WIN32)
  # Under Wine it starts as the program does, with no platform options.
  target_compile_definitions(window_demo_run PRIVATE VIRELOUP_PLAIN_START)
  qt_import_plugins(window_demo_run INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QJpegPlugin)
endif()
vireloup_add_gtest(window_fit_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_fit_test.cpp
  LIBS vireloup_window_test_fixture)
vireloup_add_gtest(dialog_folders_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialog_folders_test.cpp
  LIBS vireloup_window_test_fixture)
