# The check dialogs under the headless driver, on the real American English dictionary.
orta_test(check_dialog_tests check_dialogs/check_spelling_dialog_test.cpp
  check_dialogs/check_selections_dialog_test.cpp)
target_link_libraries(check_dialog_tests PRIVATE orta_dialogs)
target_compile_definitions(check_dialog_tests PRIVATE ORTA_BUILD_DICTS="${CMAKE_BINARY_DIR}/dicts")
