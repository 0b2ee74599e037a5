# One place that gives every target of the project the same compiler settings,
# and small helpers for libraries, programs, tests and fuzz targets.

# Unity builds: a folder whose CMakeLists.txt sets RUZI_UNITY_HERE to ON (the setting holds
# for its subfolders too) compiles the sources of each of its libraries and programs (test
# programs everywhere: see ruzi_add_test) in batches of RUZI_UNITY_BATCH files per
# translation unit, so the headers they share are parsed once a batch. A target leaves
# with ruzi_no_unity(target) (or the NO_UNITY keyword of the helpers); one file leaves with
#   set_source_files_properties(src/x.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# next to a comment saying why (usually a name at file scope that another file of the
# target also defines, or a macro that must not reach the files after it).
option(RUZI_UNITY "Compile the folders that allow it as unity builds" ON)
set(RUZI_UNITY_BATCH 8 CACHE STRING "Source files per translation unit of a unity build")
set(RUZI_TEST_UNITY_BATCH 16 CACHE STRING "Source files per translation unit of a test program's unity build")

# Precompiled headers: every test program compiles against one precompiled GoogleTest and
# standard-library header, made once per build by the target ruzi_test_pch
# (platform/testsupport).
option(RUZI_PCH "Precompile the headers every test program includes" ON)

# Compiler options for the test programs' own code, after the build type's: the ci preset
# compiles them at -O0. Nearly all the time of compiling a test file at -O1 goes to
# optimising the code the test macros generate, and that code is not what runs hot; the
# code under test (the libraries and programs) keeps the build type's optimisation, and the
# sanitizers and warnings stay on everywhere. Every sanitizer check stays in test code too:
# an inline function of a library's header that a test calls is emitted in the test's object,
# and the linker keeps that copy, so a check left out of test code is left out of the code
# under test. The precompiled header is made with the same options (GCC takes a precompiled
# header only with the optimisation it was made with), so every source of a test program is
# test code: code under test comes from a library.
set(RUZI_TEST_CXX_FLAGS "" CACHE STRING "Compiler options for the test programs' own sources")
separate_arguments(ruzi_test_cxx_flags UNIX_COMMAND "${RUZI_TEST_CXX_FLAGS}")

# Where __FILE__ and debug information name sources: relative to the source root. The
# compiler cache hands the compiler paths relative to the build folder (so clones share
# the cache), the plain compiler absolute ones: both are mapped.
file(RELATIVE_PATH ruzi_source_from_build "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "/+$" "" ruzi_source_from_build "${ruzi_source_from_build}")

function(ruzi_no_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
endfunction()

function(ruzi_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wundef
      -Wcast-align -Woverloaded-virtual -Wpointer-arith -Wformat=2 -Wmissing-declarations>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wshadow -Wundef>)
  # Source paths in texts (__FILE__) and debug information are relative to the source root,
  # so fatal messages never show the build machine's folders and clones share the cache.
  target_compile_options(${target} PRIVATE "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")
  if(ruzi_source_from_build)
    target_compile_options(${target} PRIVATE "-ffile-prefix-map=${ruzi_source_from_build}/=")
  endif()
  if(RUZI_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(RUZI_UNITY AND RUZI_UNITY_HERE)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${RUZI_UNITY_BATCH})
  endif()
  # GCC takes the files a unity source includes for headers, and so warns about a class
  # with a base or member from an unnamed namespace; in a source file of its own (what each
  # of them is) that is no fault.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE
      $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)
  endif()
endfunction()

# ruzi_add_library(name [STATIC|SHARED|INTERFACE] SOURCES ... [LIBS ...] [PRIVATE_LIBS ...]
#                  [NO_UNITY])
function(ruzi_add_library name)
  cmake_parse_arguments(A "STATIC;SHARED;INTERFACE;NO_UNITY" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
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
  if(A_NO_UNITY)
    ruzi_no_unity(${name})
  endif()
endfunction()

# ruzi_add_program(name SOURCES ... [LIBS ...] [FOLDER subfolder-of-product] [NO_UNITY])
# Programs are written straight into the product folder.
function(ruzi_add_program name)
  cmake_parse_arguments(A "NO_UNITY" "FOLDER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  ruzi_target_defaults(${name})
  if(A_NO_UNITY)
    ruzi_no_unity(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  if(A_FOLDER)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${RUZI_PRODUCT_DIR}/${A_FOLDER}")
  else()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${RUZI_PRODUCT_DIR}")
  endif()
endfunction()

# Each case of a test program as a test of ctest of its own (discovered when the program is
# linked), or, OFF, one test "<name>.cases" per program that runs each suite's cases in order
# in a process of its own forked from one start of the program (--each_suite_alone in
# platform/testsupport). The cases of END_TO_END programs are always tests of their own.
# Under the sanitizers the start of a large test program (its relocations and the
# registration of its globals) took longer than most of its cases, and on a machine whose
# page faults are costly so did a fork per case; the ci preset turns this OFF.
option(RUZI_TEST_EACH_CASE "Register each case of an in-process test program with ctest" ON)

# ruzi_add_test(name SOURCES ... LIBS ... [NEEDS_CONTENT] [END_TO_END] [NO_UNITY]
#               [SHARED_RUNS run filter [run filter ...]])
# One GoogleTest executable, registered with CTest: each test case on its own (or all in one
# test, each in a process of its own: RUZI_TEST_EACH_CASE), and the whole program once more in
# a shuffled order (test "<name>.shuffled", a new seed each run unless
# RUZI_SHUFFLE_FIXED_SEED gives one), so a test that leans on what another left behind
# fails, within its suite too (see the runner of RUZI_TEST_EACH_CASE); END_TO_END (every
# case runs a real program in a process of its own) leaves the shuffled run out. Tests run
# in a scratch folder of their own; RUZI_PRODUCT_DIR in the environment points at the
# generated product folder.
# SHARED_RUNS: the cases that a GoogleTest filter selects read one costly run (a whole race)
# that the program makes once per process and shares: they run together in one process, the
# test "<name>.<run>", instead of each on its own (which would repeat the run per case).
# Empty (or 0): GoogleTest takes a seed from the clock, a new order each run, or
# GTEST_RANDOM_SEED's from the environment, which reruns a failed order through ctest; the
# test main prints the seed at the start and after the results.
set(RUZI_SHUFFLE_FIXED_SEED "" CACHE STRING "Seed of the shuffled run of every test program (empty: a new one each run)")
# The test programs whose runs under AddressSanitizer also check for leaks at exit (in
# their shuffled run, see below; `service_e2e_tests` in each case, and so in every run of
# the real `service`, whose system libraries' leaks .ci/lsan.supp suppresses). The others
# start the real programs, SDL's video layer or Qt, whose system libraries keep allocations
# to the end (some from libraries unloaded by then, which no suppression can name): they
# run with detect_leaks=0 added to ASAN_OPTIONS.
set(RUZI_LEAK_CHECKED_TESTS script_tests qsobuild_tests desktop_base_tests desktop_framework_tests
  physics_tests engine_tests game_race_tests game_cars_tests game_controls_tests
  game_scripting_tests game_ai_tests game_app_tests sound_tests service_techinfo_tests
  desktop_draw_tests game_effects_tests game_overlay_tests game_trackobjects_tests
  game_sound_tests platform_registry_tests desktop_controls_tests desktop_oac_tests
  desktop_rtf_tests game_characters_tests input_tests menu_anim_tests service_report_tests
  service_ui_tests platform_net_tests physics_kit_tests platform_zip_tests dx3d_tests
  platform_ddraw_tests platform_sound_tests platform_profile_tests service_e2e_tests)
function(ruzi_add_test name)
  if(NOT RUZI_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "NEEDS_CONTENT;END_TO_END;NO_UNITY" "" "SOURCES;LIBS;SHARED_RUNS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  ruzi_target_defaults(${name})
  # Test programs are unity builds wherever RUZI_UNITY is on, in batches of
  # RUZI_TEST_UNITY_BATCH files (on top of the shared precompiled header): at -O0 most of a
  # test file's compile time is the headers of the code under test that it parses, which a
  # batch parses once. NO_UNITY keeps a program's files apart (files whose helpers at file
  # scope share names).
  ruzi_no_unity(${name})
  if(RUZI_UNITY AND NOT A_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${RUZI_TEST_UNITY_BATCH})
  endif()
  target_compile_options(${name} PRIVATE ${ruzi_test_cxx_flags})
  # A test program is linked at a fixed address: every case runs in a process of its own, and
  # the start of a position-independent program applies a relocation to each of its
  # pointers first (the sanitizers' descriptors of every global among them: near a million
  # in the larger programs, and with the pages they touch most of a short case's time).
  target_link_options(${name} PRIVATE -no-pie)
  target_link_libraries(${name} PRIVATE ${A_LIBS} ruzi_testmain GTest::gtest GTest::gmock)
  if(RUZI_PCH)
    target_precompile_headers(${name} REUSE_FROM ruzi_test_pch)
    # With the standard library precompiled, GCC 12 inlines std::string's copies into test
    # bodies differently and then reports its own out-of-bounds false positives inside
    # libstdc++ (e.g. for std::string(n, c) + "..." in an EXPECT_EQ).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-restrict -Wno-stringop-overflow)
    endif()
  endif()
  set(workdir "${CMAKE_BINARY_DIR}/testrun/${name}")
  file(MAKE_DIRECTORY "${workdir}")
  # The test main sets RUZI_PRODUCT_DIR, RUZI_SOURCE_DIR and RUZI_HEADLESS (see
  # platform/testsupport), so the tests see them however they are started.
  # A parallel ctest starts the costliest tests first (COST; on later runs in the same
  # build folder, the times it measured): the cases of an END_TO_END program each start a
  # real program, so they go before the in-process ones, and ruzi_test_costs names the
  # longest of them.
  set(cost 0)
  if(A_END_TO_END)
    set(cost 20)
  endif()
  # The leak check at exit scans the whole process, a good part of a short case's time. A
  # program with a shuffled run checks its leaks there, where every case has run and left
  # whatever it lost; its single cases skip the check.
  set(no_leak_check ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
  set(leaks ${no_leak_check})
  set(shuffled_leaks ${no_leak_check})
  if(name IN_LIST RUZI_LEAK_CHECKED_TESTS)
    set(shuffled_leaks "")
    if(A_END_TO_END)
      set(leaks "")
    endif()
  endif()
  # A shared run's cases run in one process of their own, the test <name>.<run>, and the
  # discovery of the single cases leaves them out.
  set(runs ${A_SHARED_RUNS})
  set(shared_filters "")
  while(runs)
    list(POP_FRONT runs run filter)
    list(APPEND shared_filters "${filter}")
    set(rundir "${CMAKE_BINARY_DIR}/testrun/${name}.${run}")
    file(MAKE_DIRECTORY "${rundir}")
    add_test(NAME ${name}.${run} COMMAND ${name} --gtest_filter=${filter} WORKING_DIRECTORY "${rundir}")
    set_tests_properties(${name}.${run} PROPERTIES COST ${cost} ${leaks})
  endwhile()
  set(discovery_filter "")
  if(shared_filters)
    list(JOIN shared_filters ":" joined)
    set(discovery_filter TEST_FILTER "-${joined}")
  endif()
  # NO_PRETTY_VALUES: a case of a value-parameterized suite is named by its parameter's name
  # ("Suite.Case/Name"); without it the name also carries GoogleTest's print of the value,
  # bytes that may hold addresses, so the name would change from build to build and
  # ruzi_test_costs could not name it.
  if(RUZI_TEST_EACH_CASE OR A_END_TO_END)
    gtest_discover_tests(${name}
      NO_PRETTY_VALUES
      ${discovery_filter}
      WORKING_DIRECTORY "${workdir}"
      PROPERTIES COST ${cost} ${leaks}
      DISCOVERY_TIMEOUT 60)
  else()
    # Every suite runs in a process of its own (forked from one start of the program, see
    # platform/testsupport), its cases in order, as one test of ctest.
    set(cases_filter "")
    if(shared_filters)
      set(cases_filter "--gtest_filter=-${joined}")
    endif()
    add_test(NAME ${name}.cases COMMAND ${name} --each_suite_alone ${cases_filter}
      WORKING_DIRECTORY "${workdir}")
    set_tests_properties(${name}.cases PROPERTIES COST 10 ${leaks})
  endif()
  # The shuffled run has a folder of its own, so it can run beside the single cases. It
  # finds state that one case leaves behind in the process for the next. An END_TO_END
  # program has none to leave: each of its cases starts the real program in a process and
  # a scratch folder of its own, so a shuffled rerun would only repeat every run (the
  # longest tests of the project) in another order; it gets none.
  if(NOT A_END_TO_END)
    set(shuffledir "${CMAKE_BINARY_DIR}/testrun/${name}.shuffled")
    file(MAKE_DIRECTORY "${shuffledir}")
    set(seed "")
    if(RUZI_SHUFFLE_FIXED_SEED)
      set(seed --gtest_random_seed=${RUZI_SHUFFLE_FIXED_SEED})
    endif()
    add_test(NAME ${name}.shuffled COMMAND ${name} --gtest_shuffle ${seed} WORKING_DIRECTORY "${shuffledir}")
    # It runs every case of the program in one process, so it is longer than any case of
    # its own: it starts after the end-to-end cases and before the single cases, so a
    # parallel run does not end on it (ruzi_test_costs names the longest).
    set_tests_properties(${name}.shuffled PROPERTIES LABELS shuffled COST 10 ${shuffled_leaks})
  endif()
  if(A_NEEDS_CONTENT)
    add_dependencies(${name} content)
  endif()
endfunction()

# ruzi_test_case_properties(program PROPERTY CASE VALUE [CASE VALUE ...])
# Sets one ctest property of cases of a test program: a discovered case by its GoogleTest
# name ("Suite.Case"; set when ctest reads the discovered tests, and a name that no longer
# exists is ignored), or a test that ruzi_add_test added itself ("<program>.shuffled",
# "<program>.<shared run>"). Call it after the program's ruzi_add_test, in the same folder.
function(ruzi_test_case_properties program property)
  if(NOT TARGET ${program})
    return()
  endif()
  set(args ${ARGN})
  set(text "")
  while(args)
    list(POP_FRONT args case value)
    if(TEST ${case})
      set_tests_properties(${case} PROPERTIES ${property} ${value})
    elseif(NOT case MATCHES "^${program}\\.")
      string(APPEND text "set_tests_properties(\"${case}\" PROPERTIES ${property} ${value})\n")
    endif()
  endwhile()
  if(text STREQUAL "")
    return()
  endif()
  string(TOLOWER "${property}" kind)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${program}_${kind}.cmake")
  file(WRITE "${file}" "${text}")
  # Read after the file of discovered tests that ruzi_add_test's gtest_discover_tests added.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

# ruzi_test_costs(program CASE SECONDS [CASE SECONDS ...])
# The cases of a test program that take longest, with their time in seconds on the ci preset:
# a parallel ctest starts them first, longest first, so they run beside the short tests
# instead of ending the run alone (later runs in the same build folder use the times ctest
# measured).
function(ruzi_test_costs program)
  ruzi_test_case_properties(${program} COST ${ARGN})
endfunction()

# ruzi_test_processors(program CASE CORES [CASE CORES ...])
# The cases that keep more than one core busy (programs run side by side, a program and the
# X server it draws on): a parallel ctest counts them as that many of its -j slots, so a
# machine of N cores runs no more than N cores' work at once.
function(ruzi_test_processors program)
  ruzi_test_case_properties(${program} PROCESSORS ${ARGN})
endfunction()

# ruzi_add_fuzzer(name SOURCES ... LIBS ... [SEEDS dir...] [SEED_FILES file...] [MAX_LEN bytes])
# A libFuzzer target (clang with RUZI_FUZZ=ON only), reading its inputs from memory. ctest
# runs it (label "fuzz") for RUZI_FUZZ_SECONDS seconds, read from the environment when the
# test runs (default 10; cmake/run_fuzzer.sh), growing a corpus in
# build/<preset>/fuzzcorpus/<name> from the SEEDS folders and the SEED_FILES (single files
# of a folder that holds others). Inputs are at most MAX_LEN bytes (default 65536).
function(ruzi_add_fuzzer name)
  if(NOT RUZI_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "MAX_LEN" "SOURCES;LIBS;SEEDS;SEED_FILES" ${ARGN})
  if(A_SEED_FILES)
    list(JOIN A_SEED_FILES "," seed_files)
    set(A_SEEDS -seed_inputs=${seed_files} ${A_SEEDS})
  endif()
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 65536)
  endif()
  add_executable(${name} ${A_SOURCES})
  ruzi_target_defaults(${name})
  # Undefined behaviour ends the run as a crash does (with the fuzz preset's flags and
  # run_fuzzer.sh's UBSAN_OPTIONS), so it fails the fuzz stage with an artifact.
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set(corpus "${CMAKE_BINARY_DIR}/fuzzcorpus/${name}")
  file(MAKE_DIRECTORY "${corpus}")
  add_dependencies(fuzzers ${name})
  add_test(NAME fuzz.${name}
    COMMAND "${PROJECT_SOURCE_DIR}/cmake/run_fuzzer.sh" $<TARGET_FILE:${name}>
      -max_len=${A_MAX_LEN} -rss_limit_mb=2048 ${corpus} ${A_SEEDS})
  # ctest's limit is a day: the run's length is chosen when it runs, and the wrapper ends a
  # run that outlives it.
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 86400
    ENVIRONMENT "RUZI_PRODUCT_DIR=${RUZI_PRODUCT_DIR};RUZI_HEADLESS=1")
endfunction()
