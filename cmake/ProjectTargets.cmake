# One place that gives every target of the project the same compiler settings,
# and small helpers for libraries, programs, tests and fuzz targets.

function(ruzi_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wundef
      -Wcast-align -Woverloaded-virtual -Wpointer-arith -Wformat=2 -Wmissing-declarations>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wshadow -Wundef>)
  # Source paths in texts (__FILE__) and debug information are relative to the source root,
  # so fatal messages never show the build machine's folders and clones share the cache.
  # The compiler may see a source by its absolute path or, from the build folder (Ninja, or
  # ccache's base folder), by a relative one; both map to the source root.
  file(RELATIVE_PATH source_from_build "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
  string(REGEX REPLACE "/$" "" source_from_build "${source_from_build}")
  target_compile_options(${target} PRIVATE "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
    "-ffile-prefix-map=${source_from_build}/=")
  if(RUZI_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# ruzi_add_library(name [STATIC|SHARED|INTERFACE] SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
function(ruzi_add_library name)
  cmake_parse_arguments(A "STATIC;SHARED;INTERFACE" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(A_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    return()
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  ruzi_target_defaults(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# ruzi_add_program(name SOURCES ... [LIBS ...] [FOLDER subfolder-of-product])
# Programs are written straight into the product folder.
function(ruzi_add_program name)
  cmake_parse_arguments(A "" "FOLDER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  ruzi_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(A_FOLDER)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${RUZI_PRODUCT_DIR}/${A_FOLDER}")
  else()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${RUZI_PRODUCT_DIR}")
  endif()
endfunction()

# ruzi_add_test(name SOURCES ... LIBS ... [NEEDS_CONTENT])
# One GoogleTest executable, registered with CTest: each test case on its own, and the whole
# program once more in a shuffled order (test "<name>.shuffled", fixed seed), so a test that
# leans on what another left behind fails. Tests run in a scratch folder of their own;
# RUZI_PRODUCT_DIR in the environment points at the generated product folder.
set(RUZI_SHUFFLE_SEED 4242 CACHE STRING "Seed of the shuffled run of every test program")
function(ruzi_add_test name)
  if(NOT RUZI_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "NEEDS_CONTENT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  ruzi_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} ruzi_testmain GTest::gtest GTest::gmock)
  set(workdir "${CMAKE_BINARY_DIR}/testrun/${name}")
  file(MAKE_DIRECTORY "${workdir}")
  # The test main sets RUZI_PRODUCT_DIR, RUZI_SOURCE_DIR and RUZI_HEADLESS (see
  # platform/testsupport), so the tests see them however they are started.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${workdir}"
    DISCOVERY_TIMEOUT 60)
  # The shuffled run has a folder of its own, so it can run beside the single cases.
  set(shuffledir "${CMAKE_BINARY_DIR}/testrun/${name}.shuffled")
  file(MAKE_DIRECTORY "${shuffledir}")
  add_test(NAME ${name}.shuffled
    COMMAND ${name} --gtest_shuffle --gtest_random_seed=${RUZI_SHUFFLE_SEED}
    WORKING_DIRECTORY "${shuffledir}")
  set_tests_properties(${name}.shuffled PROPERTIES LABELS shuffled)
  if(A_NEEDS_CONTENT)
    add_dependencies(${name} content)
  endif()
endfunction()

# ruzi_add_fuzzer(name SOURCES ... LIBS ... [SEEDS dir...])
# A libFuzzer target (clang with RUZI_FUZZ=ON only), reading its inputs from memory. ctest
# runs it (label "fuzz") for RUZI_FUZZ_SECONDS seconds, read from the environment when the
# test runs (default 20; cmake/run_fuzzer.sh), growing a corpus in
# build/<preset>/fuzzcorpus/<name> from the SEEDS folders.
function(ruzi_add_fuzzer name)
  if(NOT RUZI_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  ruzi_target_defaults(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set(corpus "${CMAKE_BINARY_DIR}/fuzzcorpus/${name}")
  file(MAKE_DIRECTORY "${corpus}")
  add_dependencies(fuzzers ${name})
  add_test(NAME fuzz.${name}
    COMMAND "${PROJECT_SOURCE_DIR}/cmake/run_fuzzer.sh" $<TARGET_FILE:${name}>
      -max_len=65536 -rss_limit_mb=2048 ${corpus} ${A_SEEDS})
  # ctest's limit is a day: the run's length is chosen when it runs, and the wrapper ends a
  # run that outlives it.
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 86400
    ENVIRONMENT "RUZI_PRODUCT_DIR=${RUZI_PRODUCT_DIR};RUZI_HEADLESS=1")
endfunction()
