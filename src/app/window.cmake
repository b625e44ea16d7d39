# The window library (layout, step workflow, analysis run, helpers) and the
# vireloup program. commands.cmake adds the comparison, session and help
# commands and the dialogs to vireloup_gui.
set(CMAKE_AUTOMOC ON)

add_library(vireloup_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/rpp_plugin_extractor_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_content.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_size.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eliding_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_row_delegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/step_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analysis_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/match_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_drops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/background_work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lanczos_scale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_dir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_fonts.cpp
)
# The results window and its actions.
include(${CMAKE_CURRENT_LIST_DIR}/results/results.cmake)
target_include_directories(vireloup_gui PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vireloup_gui PUBLIC vireloup_core Qt6::Widgets Qt6::Concurrent)

add_executable(vireloup ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(vireloup PRIVATE vireloup_settings vireloup_gui)
if(WIN32)
  # A windowed program (no console), Qt linked in statically with the
  # plug-ins it needs: the Windows platform and the title image's JPEG reader.
  set_target_properties(vireloup PROPERTIES WIN32_EXECUTABLE ON)
  qt_import_plugins(vireloup INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QJpegPlugin)
endif()

# The title image lives beside the program in the build tree (and on
# Windows), in <prefix>/share/vireloup when installed on Linux.
add_custom_command(TARGET vireloup POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          ${PROJECT_SOURCE_DIR}/assets/Vireloup.jpg $<TARGET_FILE_DIR:vireloup>/Vireloup.jpg
  VERBATIM)

include(GNUInstallDirs)
install(TARGETS vireloup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/Vireloup.jpg DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/assets/Vireloup.jpg DESTINATION ${CMAKE_INSTALL_DATADIR}/vireloup)
endif()
