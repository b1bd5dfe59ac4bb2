# The fuzz targets' seeds replayed through the targets' own code (the replay build of fuzz/, which needs
# the data provider header that comes with clang), and the seed writer against that provider.
if(TARGET orta_fuzz_replay)
  orta_test(fuzz_replay_tests fuzz/replay_test.cpp)
  target_link_libraries(fuzz_replay_tests PRIVATE orta_fuzz_replay)
endif()
