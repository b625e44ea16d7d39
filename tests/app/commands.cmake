# Test support for every window test: FakeDialogs (scripted answers, recorded
# boxes) and a main that creates the QApplication. gui_test_main.cpp is an
# interface source, compiled into each test program, so its main is the one
# the program gets.
add_library(vireloup_gui_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/fake_dialogs.cpp)
target_include_directories(vireloup_gui_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(vireloup_gui_test_support
  PUBLIC vireloup_settings vireloup_gui Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
target_sources(vireloup_gui_test_support INTERFACE ${CMAKE_CURRENT_LIST_DIR}/gui_test_main.cpp)

vireloup_add_gtest(app_dialogs_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare_file_types_test.cpp
  LIBS vireloup_gui_test_support)

vireloup_add_gtest(app_compare_run_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare_run_test.cpp
  LIBS vireloup_window_test_fixture)

vireloup_add_gtest(app_session_commands_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/session_commands_test.cpp
  LIBS vireloup_window_test_fixture)

vireloup_add_gtest(app_report_opener_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare_report_opener_test.cpp
  LIBS vireloup_gui_test_support)

vireloup_add_gtest(app_compare_end_to_end_test GUI TIMEOUT 60
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compare_end_to_end_test.cpp
  LIBS vireloup_window_test_fixture)

vireloup_add_gtest(app_system_fonts_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_fonts_test.cpp
  LIBS vireloup_gui_test_support)
