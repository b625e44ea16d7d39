# Session reader, checked against the reading rules on their own.
# The sources are compiled here with the fuzzer's instrumentation rather than
# taken from vireloup_core. Output name = seed corpus folder (fuzz/corpus/session).
add_executable(fuzz_session
  ${CMAKE_CURRENT_SOURCE_DIR}/session/session_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/src/common/local_time.cpp
  ${PROJECT_SOURCE_DIR}/src/session/session_parse.cpp
  ${PROJECT_SOURCE_DIR}/src/session/session_text.cpp
  ${PROJECT_SOURCE_DIR}/src/common/utf8_validation.cpp)
target_include_directories(fuzz_session PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(fuzz_session PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                                            -fno-omit-frame-pointer)
target_link_options(fuzz_session PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_session PRIVATE vireloup_settings nlohmann_json::nlohmann_json ICU::uc)
set_target_properties(fuzz_session PROPERTIES OUTPUT_NAME session)
