# kestrun_test(NAME SOURCES a_test.cc ... LIBS lib ... [PROPERTIES prop value ...] [ONE_PROCESS])
# Builds a GoogleTest binary linked with gtest_main and registers its tests with CTest,
# each test as a CTest test of its own; with ONE_PROCESS the whole binary is one CTest
# test instead, so that a suite-wide fixture (such as a started node) serves every test
# of its suite.
function(kestrun_test name)
  if(NOT KESTRUN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "ONE_PROCESS" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  if(T_ONE_PROCESS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    if(T_PROPERTIES)
      set_tests_properties(${name} PROPERTIES ${T_PROPERTIES})
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
  endif()
endfunction()

# kestrun_benchmark(NAME SOURCES ... LIBS ...)
function(kestrun_benchmark name)
  if(NOT KESTRUN_BUILD_BENCHMARKS OR KESTRUN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
endfunction()

# kestrun_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target named <something>_fuzzer, built only with KESTRUN_FUZZ (clang).
function(kestrun_fuzzer name)
  if(NOT KESTRUN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  # scripts/sanitize runs every <name>_fuzzer found in <build>/fuzz.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY KESTRUN_FUZZERS ${name})
endfunction()

# Where the private database server of the database tests keeps its data
# directory, Unix socket and pid file (orm/testing/db_server.sh).
set(KESTRUN_TEST_DB_DIR ${CMAKE_BINARY_DIR}/orm_test_db)

# kestrun_db_test(NAME SOURCES a_test.cc ... LIBS lib ... [PROPERTIES prop value ...])
# A kestrun_test whose tests talk to the private database server: each test
# requires the server fixture, carries the label "database" (run them all
# with `ctest -L database`) and finds the server's socket in
# KESTRUN_TEST_DB_SOCKET; orm::testing::Database connects to it.
function(kestrun_db_test name)
  if(NOT KESTRUN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  kestrun_test(${name} SOURCES ${T_SOURCES} LIBS kestrun_orm_testing ${T_LIBS}
    PROPERTIES FIXTURES_REQUIRED kestrun_db LABELS database
               ENVIRONMENT KESTRUN_TEST_DB_SOCKET=${KESTRUN_TEST_DB_DIR}/sock ${T_PROPERTIES})
endfunction()
