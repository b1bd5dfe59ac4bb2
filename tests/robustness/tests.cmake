# Robustness: failing writes at every step of every writer, two processes sharing one dictionary, and
# allocations the engine handles made to fail through its allocation switch.
orta_test(robustness_tests
  robustness/two_processes_test.cpp
  robustness/allocation_failures_test.cpp
  robustness/no_space_test.cpp)
target_link_libraries(robustness_tests PRIVATE orta_host orta_hostdocs)
set_target_properties(robustness_tests PROPERTIES ENABLE_EXPORTS ON)
