# The files mode's DLL test (PE export table), checked against what an
# accepted file must hold. The sources are compiled here with the fuzzer's
# instrumentation rather than taken from vireloup_core. Output name = seed
# corpus folder (fuzz/corpus/pe_exports).
add_executable(fuzz_pe_exports
  ${CMAKE_CURRENT_SOURCE_DIR}/pe_exports/pe_exports_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/src/inventory/pe_rules.cpp
  ${PROJECT_SOURCE_DIR}/src/inventory/elf_rules.cpp)
target_include_directories(fuzz_pe_exports PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(fuzz_pe_exports PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                                               -fno-omit-frame-pointer)
target_link_options(fuzz_pe_exports PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(fuzz_pe_exports PRIVATE vireloup_settings)
set_target_properties(fuzz_pe_exports PROPERTIES OUTPUT_NAME pe_exports)
