# Shared flags and the folder conventions: every folder builds one library from
# its *.cc files, and one test binary from its *_test.cc files.

set(TARVENIX_WARNINGS -Wall -Wextra)
if(WERROR)
  list(APPEND TARVENIX_WARNINGS -Werror)
endif()
set(TARVENIX_SANITIZERS)
if(SANITIZE)
  set(TARVENIX_SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer
                          -fno-sanitize-recover=undefined)
elseif(SANITIZE_THREAD)
  set(TARVENIX_SANITIZERS -fsanitize=thread -fno-omit-frame-pointer)
endif()

# Warnings and, in the test build, sanitizers on a target of ours.
function(tarvenix_defaults target)
  target_compile_options(${target} PRIVATE ${TARVENIX_WARNINGS} ${TARVENIX_SANITIZERS})
  target_link_options(${target} PRIVATE ${TARVENIX_SANITIZERS})
endfunction()

# tarvenix_folder_library(NAME [DEPS libs...] [TEST_DEPS libs...])
# Library NAME from this folder's *.cc (without *_test.cc, *_main.cc, *_fuzzer.cc),
# test binary NAME_tests from its *_test.cc, registered with CTest.
function(tarvenix_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  list(FILTER srcs EXCLUDE REGEX "(_test|_main|_fuzzer|test_support)\\.cc$")
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  tarvenix_defaults(${name})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} test_support ${ARG_TEST_DEPS}
                          GTest::gmock GTest::gtest_main)
    tarvenix_defaults(${name}_tests)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120
                         PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# With clang in the sanitizer build, our libraries carry libFuzzer's coverage
# hooks so that the fuzz targets under fuzz/ are guided through them.
set(TARVENIX_LIBFUZZER OFF)
if(SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(TARVENIX_LIBFUZZER ON)
  list(APPEND TARVENIX_SANITIZERS -fsanitize=fuzzer-no-link)
endif()
