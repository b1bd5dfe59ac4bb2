# The host's recipe documents over cookbook files, and the recipe traversal driven over them.
orta_test(recipe_tests recipes/cookbook_test.cpp recipes/traversal_test.cpp)
target_link_libraries(recipe_tests PRIVATE orta_traversal orta_hostdocs)
# The documents library carries its own copy of the file layer and the log; the test's copies (whose
# fault switches and log file the tests set) must be the ones every caller reaches.
set_target_properties(recipe_tests PROPERTIES ENABLE_EXPORTS ON)
