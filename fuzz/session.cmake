# libFuzzer target for the session reader. The code under test is compiled into
# the target itself, so that it carries the fuzzer's coverage instrumentation.
add_executable(session
  session/session_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/src/common/local_time.cpp
  ${PROJECT_SOURCE_DIR}/src/common/text_file.cpp
  ${PROJECT_SOURCE_DIR}/src/session/session_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/session/session_writer.cpp
  ${PROJECT_SOURCE_DIR}/src/session/utf8_validation.cpp
)
target_include_directories(session PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(session PRIVATE vireloup_settings nlohmann_json::nlohmann_json ICU::uc)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(session PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(session PRIVATE -fsanitize=fuzzer,address,undefined)
else()
  # g++ has no -fsanitize=fuzzer, and libFuzzer no longer takes g++'s edge
  # coverage (trace-pc); g++'s comparison tracing guides libFuzzer's runtime
  # from clang's package (libclang-rt-14-dev), which brings main(). The target
  # turns on libFuzzer's value profile itself.
  find_file(VIRELOUP_LIBFUZZER libclang_rt.fuzzer-x86_64.a
    PATHS /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux /usr/lib/clang/14/lib/linux
    REQUIRED)
  target_compile_options(session PRIVATE -fsanitize=address,undefined -fsanitize-coverage=trace-cmp)
  target_link_options(session PRIVATE -fsanitize=address,undefined)
  target_sources(session PRIVATE session/float_compare_hooks.cpp)
  target_link_libraries(session PRIVATE ${VIRELOUP_LIBFUZZER})
endif()
