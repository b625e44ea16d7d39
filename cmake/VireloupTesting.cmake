include(GoogleTest)

# Under Wine the offscreen platform draws text only from a font folder it is
# given: the host's Liberation fonts (metrics of Arial and Courier New).
set(VIRELOUP_TEST_FONT_DIR /usr/share/fonts/truetype/liberation2 CACHE PATH
    "Fonts for the window's tests under Wine")

# vireloup_add_gtest(NAME SOURCES src... LIBS lib... [GUI] [TIMEOUT seconds])
# Builds one GoogleTest executable and registers each of its cases with CTest,
# every case with a timeout. GUI tests run on Qt's offscreen platform.
function(vireloup_add_gtest name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vireloup_settings ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VIRELOUP_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  if(ARG_GUI AND WIN32)
    # Qt for Windows is static: the offscreen platform is linked in, and the
    # test main points it at the host's fonts (see gui_test_main.cpp).
    qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin Qt6::QJpegPlugin)
    target_compile_definitions(${name} PRIVATE
      VIRELOUP_TEST_FONT_DIR="${VIRELOUP_TEST_FONT_DIR}")
  endif()
  set(env "")
  if(ARG_GUI)
    set(env "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=${ARG_TIMEOUT}000")
  endif()
  if(VIRELOUP_SANITIZE)
    list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
endfunction()
