# GoogleTest from the sources Debian ships, so that every preset (32-bit included) builds its own.
set(KELMAR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${KELMAR_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)

# Test programs and GoogleTest carry line tables only (KELMAR_TEST_DEBUG_OPTIONS). In an optimised
# build they are also optimised less (-O1), which compiles a fifth faster and changes nothing they
# check: the libraries they test keep the build's own options.
set(KELMAR_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-O1> ${KELMAR_TEST_DEBUG_OPTIONS})
foreach(t gtest gtest_main gmock gmock_main)
  target_compile_options(${t} PRIVATE ${KELMAR_TEST_COMPILE_OPTIONS})
endforeach()

# One test program per area; each test case becomes a CTest test, discovered when CTest runs so that
# 32-bit programs are listed through the emulator as well.
# FILTER: a GoogleTest filter for the cases listed (the others are run by tests of their own).
function(kelmar_test name)
  cmake_parse_arguments(T "" "FILTER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${KELMAR_TEST_COMPILE_OPTIONS})
  # Test files share heavy headers (GoogleTest, the JSON library, the emulator): compiled a few at a
  # time, each header is read and its templates made once per group instead of once per file.
  kelmar_unity_build(${name})
  if(TARGET wine_prefix)
    add_dependencies(${name} wine_prefix)
  endif()
  set(filter)
  if(T_FILTER)
    set(filter TEST_FILTER ${T_FILTER})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES TIMEOUT 300)
endfunction()
