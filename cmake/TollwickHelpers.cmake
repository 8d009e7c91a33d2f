# Shared helpers for Tollwick's targets.

# tollwick_library(NAME SOURCES... [LINK libs...])
# A library of one source folder; its headers are reached as "folder/header.h".
function(tollwick_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
endfunction()

# tollwick_test_executable(NAME SOURCES...)
# An executable of the tests tree: it reaches the headers of tests/ and src/
# and knows where the sources and the build are.
function(tollwick_test_executable name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE
    TOLLWICK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TOLLWICK_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TOLLWICK_EXECUTABLE_SUFFIX="${CMAKE_EXECUTABLE_SUFFIX}")
endfunction()

# tollwick_test(NAME SOURCES... [LINK libs...] [ENV var=value...] [LOCK resource])
# A GoogleTest executable registered with ctest test by test; LOCK keeps its
# tests from running beside others that hold the same resource.
function(tollwick_test name)
  if(NOT TOLLWICK_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LOCK" "SOURCES;LINK;ENV" ${ARGN})
  set(properties ENVIRONMENT "${ARG_ENV}")
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
  endif()
  tollwick_test_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# tollwick_benchmark(NAME SOURCES... [LINK libs...])
# A Google Benchmark executable; ctest runs it once briefly so it stays working.
function(tollwick_benchmark name)
  if(NOT TOLLWICK_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;ENV" ${ARGN})
  find_package(benchmark REQUIRED)
  tollwick_test_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark benchmark::benchmark_main)
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.01)
  set_tests_properties(${name} PROPERTIES LABELS benchmark ENVIRONMENT "${ARG_ENV}")
endfunction()

# tollwick_fuzzer(NAME SOURCES... [LINK libs...] [SECONDS n])
# A libFuzzer target; ctest gives it a short run, longer runs are made by hand.
function(tollwick_fuzzer name)
  if(NOT TOLLWICK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SECONDS;CORPUS" "SOURCES;LINK" ${ARGN})
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 15)
  endif()
  tollwick_test_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  set(corpus_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus_dir})
  set(seed_args)
  if(ARG_CORPUS)
    list(APPEND seed_args ${ARG_CORPUS})
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${ARG_SECONDS} -rss_limit_mb=1024 -timeout=10 ${corpus_dir} ${seed_args})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
