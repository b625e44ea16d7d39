# Decoding + matching of project text, checked against ICU and PCRE2.
# The sources are compiled here with the fuzzer's instrumentation rather than
# taken from vireloup_core. Output name = seed corpus folder (fuzz/corpus/project).
add_executable(fuzz_project
  ${CMAKE_CURRENT_SOURCE_DIR}/project/project_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/src/project/clean_project_text.cpp
  ${PROJECT_SOURCE_DIR}/src/project/find_plugin_names.cpp
  ${PROJECT_SOURCE_DIR}/tests/project/reference/reference_engine.cpp)
target_include_directories(fuzz_project PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests/project)
target_compile_options(fuzz_project PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                                            -fno-omit-frame-pointer)
target_link_options(fuzz_project PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_project PRIVATE vireloup_settings PkgConfig::PCRE2 ICU::uc)
set_target_properties(fuzz_project PROPERTIES OUTPUT_NAME project)
