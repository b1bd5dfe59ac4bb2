# The check dialogs under the headless driver, on the real American English dictionary.
orta_test(check_dialog_tests check_dialogs/check_spelling_dialog_test.cpp
  check_dialogs/check_selections_dialog_test.cpp)
target_link_libraries(check_dialog_tests PRIVATE orta_dialogs)
target_compile_definitions(check_dialog_tests PRIVATE ORTA_BUILD_DICTS="${CMAKE_BINARY_DIR}/dicts")
# In a real terminal: `orta check` on a text file and the check of a whole cookbook, under tmux.
orta_test(check_terminal_tests check_dialogs/check_terminal_test.cpp)
add_dependencies(check_terminal_tests orta_cli orta_dialogs_tool)
target_compile_definitions(check_terminal_tests PRIVATE ORTA_BUILD_DICTS="${CMAKE_BINARY_DIR}/dicts"
  ORTA_TOOL_PATH="$<TARGET_FILE:orta_cli>" ORTA_DIALOGS_PATH="$<TARGET_FILE:orta_dialogs_tool>")
