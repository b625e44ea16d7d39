# Readers of other DAWs' binary project formats, each checked against the
# rules of what a reference holds. The sources are compiled here with the
# fuzzer's instrumentation rather than taken from vireloup_core. Output names
# = seed corpus folders (fuzz/corpus/fl_studio, fuzz/corpus/cubase).
foreach(reader fl_studio cubase)
  add_executable(fuzz_${reader}
    ${CMAKE_CURRENT_SOURCE_DIR}/daw_binary/binary_project_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/daw/${reader}_project.cpp
    ${PROJECT_SOURCE_DIR}/src/daw/binary_text.cpp
    ${PROJECT_SOURCE_DIR}/src/daw/plugin_ids.cpp
    ${PROJECT_SOURCE_DIR}/src/common/utf8_validation.cpp)
  target_include_directories(fuzz_${reader} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer,address,undefined
                                                -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${reader} PRIVATE vireloup_settings ICU::uc)
  set_target_properties(fuzz_${reader} PROPERTIES OUTPUT_NAME ${reader})
endforeach()
target_compile_definitions(fuzz_cubase PRIVATE VIRELOUP_FUZZ_CUBASE)
