# The dialog seam, the comparison run with its results, the session and help
# commands. Added to vireloup_gui, which window.cmake defines.
target_sources(vireloup_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qt_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_opener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compare_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_commands.cpp
)
