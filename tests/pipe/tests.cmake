# `orta pipe` end to end: the protocol as clients speak it over real pipes, with dictionaries made in the
# tests (one case each also with the built American English one); Emacs's own ispell library against it;
# and Enchant's tools through the build's provider module.
orta_test(pipe_tests pipe/pipe_protocol_test.cpp pipe/emacs_client_test.cpp)
add_dependencies(pipe_tests orta_cli)
target_compile_definitions(pipe_tests PRIVATE ORTA_TOOL_PATH="$<TARGET_FILE:orta_cli>"
  ORTA_BUILD_DICTS="${CMAKE_BINARY_DIR}/dicts")
if(TARGET enchant_orta)
  # A small client of the real Enchant library, for what Enchant's tools do not show (a dictionary's errors).
  add_executable(enchant_probe pipe/enchant_probe.cpp)
  target_link_libraries(enchant_probe PRIVATE PkgConfig::ENCHANT2)
  orta_test(enchant_provider_tests pipe/enchant_provider_test.cpp)
  add_dependencies(enchant_provider_tests enchant_orta enchant_probe)
  target_compile_definitions(enchant_provider_tests PRIVATE
    ORTA_TOOL_PATH="$<TARGET_FILE:orta_cli>" ORTA_ENCHANT_MODULE="$<TARGET_FILE:enchant_orta>"
    ORTA_ENCHANT_PROBE="$<TARGET_FILE:enchant_probe>" ENCHANT_MODULE_DIR="${ENCHANT_MODULE_DIR}"
    ORTA_BUILD_DICTS="${CMAKE_BINARY_DIR}/dicts")
  # Enchant's tools are not built with the sanitizers: a sanitized module needs their runtimes loaded
  # first, so the test preloads them into the tools it runs.
  if(ORTA_SANITIZE)
    set(preload "")
    foreach(runtime libasan.so libubsan.so)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
      list(APPEND preload ${path})
    endforeach()
    list(JOIN preload ":" preload)
    target_compile_definitions(enchant_provider_tests PRIVATE ORTA_SANITIZER_PRELOAD="${preload}")
  endif()
else()
  # Without Enchant's development files the provider is not built; its tests say so by skipping.
  orta_test(enchant_provider_tests pipe/enchant_not_built_test.cpp)
endif()
