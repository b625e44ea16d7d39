# Listing folders of projects: the lister that scripts/bench-project-folders.sh
# runs against find on a generated library.
add_executable(bench_list_projects ${CMAKE_CURRENT_LIST_DIR}/project_folders/list_projects.cpp)
target_link_libraries(bench_list_projects PRIVATE vireloup_settings vireloup_core)
