# The options dialog, the dictionary editor and the editor's import reader.
target_sources(orta_dialogs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/options_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dictionary_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import_reader.cpp)
