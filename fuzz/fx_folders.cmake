# Reader of Reaper's FX folders (reaper-fxfolders.ini), checked against its
# rules. The source is compiled here with the fuzzer's instrumentation rather
# than taken from vireloup_core. Output name = seed corpus folder
# (fuzz/corpus/fx_folders).
add_executable(fuzz_fx_folders
  ${CMAKE_CURRENT_SOURCE_DIR}/fx_folders/fx_folders_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/src/reaper/fx_folders.cpp)
target_include_directories(fuzz_fx_folders PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(fuzz_fx_folders PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                                               -fno-omit-frame-pointer)
target_link_options(fuzz_fx_folders PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_fx_folders PRIVATE vireloup_settings)
set_target_properties(fuzz_fx_folders PROPERTIES OUTPUT_NAME fx_folders)
