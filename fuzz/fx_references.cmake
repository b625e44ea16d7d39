# FX instance reader, checked against a plain count of opening lines.
# The sources are compiled here with the fuzzer's instrumentation rather than
# taken from vireloup_core. Output name = seed corpus folder (fuzz/corpus/fx_references).
add_executable(fuzz_fx_references
  ${CMAKE_CURRENT_SOURCE_DIR}/fx_references/fx_references_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/src/project/clean_project_text.cpp
  ${PROJECT_SOURCE_DIR}/src/project/fx_description.cpp
  ${PROJECT_SOURCE_DIR}/src/project/fx_references.cpp)
target_include_directories(fuzz_fx_references PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(fuzz_fx_references PRIVATE -fsanitize=fuzzer,address,undefined
                                                  -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
target_link_options(fuzz_fx_references PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_fx_references PRIVATE vireloup_settings)
set_target_properties(fuzz_fx_references PROPERTIES OUTPUT_NAME fx_references)
