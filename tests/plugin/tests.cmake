# The exported spell checker, through its public header, with real settings files and dictionaries.
orta_test(spell_checker_tests plugin/spell_checker_test.cpp)
target_link_libraries(spell_checker_tests PRIVATE orta_spellchecker)
target_compile_definitions(spell_checker_tests PRIVATE ORTA_BUILD_DICTS="${CMAKE_BINARY_DIR}/dicts")
