# The folder scan is measured through vireloup-cli scan (scripts/bench-inventory.sh);
# this builds the generator of the plug-in trees it runs on.
add_executable(make_plugin_tree ${CMAKE_CURRENT_LIST_DIR}/inventory/make_plugin_tree.cpp)
target_link_libraries(make_plugin_tree PRIVATE vireloup_settings)
