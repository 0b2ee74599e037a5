# ruzi_glob_library(name LIBS ... [PRIVATE_LIBS ...] [TEST_LIBS ...] [EXCLUDE file...]
#                   [NEEDS_CONTENT] [NO_UNITY])
# A library made of every src/*.cpp of the folder (but the EXCLUDE files, which a library
# of their own holds), and its test executable <name>_tests made of every tests/*.cpp.
# For folders that several pieces of work add files to. NO_UNITY keeps the library out
# of unity builds.
function(ruzi_glob_library name)
  cmake_parse_arguments(A "NEEDS_CONTENT;NO_UNITY" "" "LIBS;PRIVATE_LIBS;TEST_LIBS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  foreach(x ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/src/${x})
  endforeach()
  ruzi_add_library(${name} SOURCES ${srcs} LIBS ${A_LIBS} PRIVATE_LIBS ${A_PRIVATE_LIBS})
  if(A_NO_UNITY)
    ruzi_no_unity(${name})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    if(A_NEEDS_CONTENT)
      ruzi_add_test(${name}_tests SOURCES ${tests} LIBS ${name} ${A_TEST_LIBS} NEEDS_CONTENT)
    else()
      ruzi_add_test(${name}_tests SOURCES ${tests} LIBS ${name} ${A_TEST_LIBS})
    endif()
  endif()
endfunction()
