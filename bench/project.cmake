# Project reading: the generator of large projects (run by
# scripts/bench-project.sh) and in-memory throughput of decoding and matching.
add_executable(bench_make_project ${CMAKE_CURRENT_SOURCE_DIR}/project/make_project.cpp)
target_link_libraries(bench_make_project PRIVATE vireloup_settings)

add_executable(bench_project ${CMAKE_CURRENT_SOURCE_DIR}/project/project_bench.cpp)
target_link_libraries(bench_project PRIVATE vireloup_settings vireloup_core benchmark::benchmark benchmark::benchmark_main)
