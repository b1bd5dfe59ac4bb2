# The exported spell checker, through its public header, with real settings files and dictionaries.
orta_test(spell_checker_tests plugin/spell_checker_test.cpp)
target_link_libraries(spell_checker_tests PRIVATE orta_spellchecker)
target_compile_definitions(spell_checker_tests PRIVATE ORTA_BUILD_DICTS="${CMAKE_BINARY_DIR}/dicts")
# The plug-in: loaded with dlopen for its entry points, linked for its services.
orta_test(plugin_tests plugin/plugin_test.cpp)
target_link_libraries(plugin_tests PRIVATE orta_plugin_objects ${CMAKE_DL_LIBS})
add_dependencies(plugin_tests orta_plugin)
target_compile_definitions(plugin_tests PRIVATE ORTA_PLUGIN_PATH="$<TARGET_FILE:orta_plugin>")
# The recipe host with the plug-in, end to end in a real terminal.
orta_test(recipe_host_tests plugin/recipe_host_terminal_test.cpp)
add_dependencies(recipe_host_tests recipe_host orta_plugin)
target_compile_definitions(recipe_host_tests PRIVATE ORTA_BUILD_DICTS="${CMAKE_BINARY_DIR}/dicts"
  ORTA_RECIPE_HOST_PATH="$<TARGET_FILE:recipe_host>" ORTA_PLUGIN_PATH="$<TARGET_FILE:orta_plugin>")
