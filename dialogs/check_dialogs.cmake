# The two check dialogs and what they share.
target_sources(orta_dialogs PRIVATE check_dialog_base.cpp check_spelling_dialog.cpp check_selections_dialog.cpp
  library_resources.cpp)
target_link_libraries(orta_dialogs PUBLIC orta_traversal)
