# The options dialog, the dictionary editor and its import reader, headless on real files.
orta_test(editor_dialog_tests
  dialogs/import_reader_test.cpp
  dialogs/options_dialog_test.cpp
  dialogs/dictionary_dialog_test.cpp)
target_link_libraries(editor_dialog_tests PRIVATE orta_dialogs)
# orta-dialogs in a real terminal: tmux runs the dictionary editor and the test types into it.
if(TARGET orta_terminal)
  orta_test(editor_terminal_tests dialogs/dictionary_terminal_test.cpp)
  add_dependencies(editor_terminal_tests orta_dialogs_tool)
  target_compile_definitions(editor_terminal_tests PRIVATE ORTA_DIALOGS_PATH="$<TARGET_FILE:orta_dialogs_tool>")
endif()
