# The results window: its table model, the window itself, the command that
# opens it, and the actions on its rows. Added to vireloup_gui.
target_sources(vireloup_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/results_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/holding_actions.cpp
)
