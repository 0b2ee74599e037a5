# One place that gives every target of the project the same compiler settings,
# and small helpers for libraries, programs, tests and fuzz targets.

function(ruzi_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wundef
      -Wcast-align -Woverloaded-virtual -Wpointer-arith -Wformat=2 -Wmissing-declarations>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wshadow -Wundef>)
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
# One GoogleTest executable, registered with CTest. Tests run in a scratch folder of
# their own; RUZI_PRODUCT_DIR in the environment points at the generated product folder.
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
  if(A_NEEDS_CONTENT)
    add_dependencies(${name} content)
  endif()
endfunction()

# ruzi_add_fuzzer(name SOURCES ... LIBS ... [CORPUS dir])
# A libFuzzer target (clang with RUZI_FUZZ=ON only). ctest runs it for a short fixed time.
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
  if(NOT DEFINED RUZI_FUZZ_SECONDS)
    set(RUZI_FUZZ_SECONDS 20)
  endif()
  add_dependencies(fuzzers ${name})
  add_test(NAME fuzz.${name}
    COMMAND ${name} -max_total_time=${RUZI_FUZZ_SECONDS} -max_len=65536 -rss_limit_mb=2048 ${corpus} ${A_SEEDS})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300
    ENVIRONMENT "RUZI_PRODUCT_DIR=${RUZI_PRODUCT_DIR};RUZI_HEADLESS=1")
endfunction()
