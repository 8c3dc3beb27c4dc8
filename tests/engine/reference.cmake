# The engine's conversions against an exact big-integer model: a quick run on
# large generated streams in every test run, and every single (label
# "exhaustive", left out of the usual runs).
find_package(Threads REQUIRED)

tally_add_test_program(tally_reference_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/reference_test.cpp
  TIMEOUT 600)

add_executable(tally_exhaustive_singles ${CMAKE_CURRENT_LIST_DIR}/exhaustive_singles_test.cpp)
target_link_libraries(tally_exhaustive_singles PRIVATE tally::tally GTest::gtest_main Threads::Threads)
add_test(NAME tally_exhaustive_singles COMMAND tally_exhaustive_singles)
set_tests_properties(tally_exhaustive_singles PROPERTIES LABELS exhaustive TIMEOUT 86400)
