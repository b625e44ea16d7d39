# The results view: 100,000 rows opened, filter keystrokes, sizes of a
# large tree measured while the window keeps answering
# (scripts/bench-results.sh); and the README's picture of it
# (scripts/screenshot-results.sh).
if(VIRELOUP_BUILD_GUI)
  add_executable(bench_results_view ${CMAKE_CURRENT_SOURCE_DIR}/results/results_view_bench.cpp)
  target_link_libraries(bench_results_view PRIVATE vireloup_settings vireloup_gui)
  add_executable(results_screenshot ${CMAKE_CURRENT_SOURCE_DIR}/results/results_screenshot.cpp)
  target_link_libraries(results_screenshot PRIVATE vireloup_settings vireloup_gui)
  target_compile_definitions(results_screenshot PRIVATE VIRELOUP_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
endif()
