# The readers of other DAWs' projects (Ableton Live, DAWproject, Studio One)
# on any bytes. Their sources are compiled here with the fuzzer's
# instrumentation; zlib, minizip and pugixml are the system's. Output name =
# seed corpus folder (fuzz/corpus/<name>).
set(_daw_common
  ${PROJECT_SOURCE_DIR}/src/daw/bounded_inflate.cpp
  ${PROJECT_SOURCE_DIR}/src/daw/plugin_ids.cpp
  ${PROJECT_SOURCE_DIR}/src/daw/xml_document.cpp
  ${PROJECT_SOURCE_DIR}/src/daw/zip_archive.cpp)
foreach(_reader ableton_set:AbletonLive dawproject:DawProject studio_one_song:StudioOne)
  string(REPLACE ":" ";" _parts ${_reader})
  list(GET _parts 0 _name)
  list(GET _parts 1 _format)
  add_executable(fuzz_${_name}
    ${CMAKE_CURRENT_SOURCE_DIR}/daw/daw_fuzz.cpp
    ${PROJECT_SOURCE_DIR}/src/daw/${_name}.cpp
    ${_daw_common})
  target_include_directories(fuzz_${_name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(fuzz_${_name} PRIVATE
    VIRELOUP_FUZZ_READER=vireloup::read_${_name}
    VIRELOUP_FUZZ_FORMAT=vireloup::ProjectFormat::${_format})
  target_compile_options(fuzz_${_name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                                               -fno-omit-frame-pointer)
  target_link_options(fuzz_${_name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(fuzz_${_name} PRIVATE vireloup_settings ZLIB::ZLIB vireloup::minizip vireloup::pugixml)
  set_target_properties(fuzz_${_name} PROPERTIES OUTPUT_NAME ${_name})
endforeach()
