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

# The headers a target may include: a directory of its own that holds only its
# folder (a link to the sources). A target sees its own view and, through its
# links, the views of what it depends on; an include of any other folder is not
# found, so a wrong-way include fails to compile instead of merely linking.
function(tarvenix_include_view target scope)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(view ${CMAKE_BINARY_DIR}/include-views/${target})
  get_filename_component(parent ${view}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(IS_SYMLINK ${view}/${rel} OR NOT EXISTS ${view}/${rel})
    file(REMOVE ${view}/${rel})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${rel} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${view})
endfunction()

# tarvenix_folder_library(NAME [DEPS libs...] [TEST_DEPS libs...])
# Library NAME from this folder's *.cc (without *_test.cc, *_main.cc, *_fuzzer.cc
# and the test helpers *test_support.cc), test binary NAME_tests from its
# *_test.cc, registered with CTest. The folder's test helpers (*test_support.h,
# *test_support.cc) make NAME_test_support, which only test binaries and test
# tools link: the product never carries them. A test binary sees the test
# helpers of its own folder and of every folder its library depends on.
function(tarvenix_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  list(FILTER srcs EXCLUDE REGEX "(_test|_main|_fuzzer|test_support)\\.cc$")
  if(NOT srcs)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: no sources for library ${name}")
  endif()
  add_library(${name} STATIC ${srcs})
  tarvenix_include_view(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  tarvenix_defaults(${name})

  # Test helpers visible from here: the dependencies' and this folder's own.
  set(support)
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep})
      get_target_property(dep_support ${dep} TARVENIX_TEST_SUPPORT)
      if(dep_support)
        list(APPEND support ${dep_support})
      endif()
    endif()
  endforeach()
  file(GLOB support_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*test_support.cc)
  file(GLOB support_hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*test_support.h)
  if(support_srcs)
    add_library(${name}_test_support STATIC ${support_srcs})
    target_link_libraries(${name}_test_support PUBLIC ${name} ${support} GTest::gmock)
    tarvenix_defaults(${name}_test_support)
    list(APPEND support ${name}_test_support)
  elseif(support_hdrs)
    add_library(${name}_test_support INTERFACE)
    target_link_libraries(${name}_test_support INTERFACE ${name} ${support} GTest::gmock)
    list(APPEND support ${name}_test_support)
  endif()
  if(NOT name STREQUAL "common")
    list(APPEND support common_test_support)
  endif()
  list(REMOVE_DUPLICATES support)
  set_property(TARGET ${name} PROPERTY TARVENIX_TEST_SUPPORT ${support})

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc)
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${support} ${ARG_TEST_DEPS}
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
