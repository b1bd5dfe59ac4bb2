# The terminal front end: its text layout, and the demo program in real tmux panes, driven by keys.
orta_test(terminal_tests terminal/text_layout_test.cpp terminal/terminal_test.cpp)
target_link_libraries(terminal_tests PRIVATE orta_terminal orta_resources orta_text)
add_dependencies(terminal_tests orta_dialog_demo)
target_compile_definitions(terminal_tests PRIVATE ORTA_DEMO_PATH="$<TARGET_FILE:orta_dialog_demo>")
