# Robustness: failing writes at every step of every writer, two processes sharing one dictionary, and
# allocations the engine handles made to fail through its allocation switch.
orta_test(robustness_tests
  robustness/two_processes_test.cpp
  robustness/allocation_failures_test.cpp
  robustness/no_space_test.cpp
  robustness/write_policy_test.cpp)
target_link_libraries(robustness_tests PRIVATE orta_host orta_hostdocs)
set_target_properties(robustness_tests PROPERTIES ENABLE_EXPORTS ON)
# Many real writers of one user dictionary at once: editors' pipes and host components linking the
# plug-in, with kill -9 at random points.
add_executable(robustness_word_adder robustness/word_adder.cpp)
target_link_libraries(robustness_word_adder PRIVATE orta_plugin_objects)
orta_test(shared_dictionary_tests robustness/shared_dictionary_test.cpp)
add_dependencies(shared_dictionary_tests orta_cli robustness_word_adder)
target_compile_definitions(shared_dictionary_tests PRIVATE ORTA_TOOL_PATH="$<TARGET_FILE:orta_cli>"
  ORTA_WORD_ADDER_PATH="$<TARGET_FILE:robustness_word_adder>" ORTA_BUILD_DICTS="${CMAKE_BINARY_DIR}/dicts")
