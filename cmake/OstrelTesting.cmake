find_package(GTest REQUIRED)
include(GoogleTest)

# ostrel_add_test(<name> SOURCES ... [LIBS ...] [CONCURRENCY])
#
# A GoogleTest executable whose cases CTest discovers. Tests run with their
# build folder as working directory so they can write scratch files there.
# CONCURRENCY marks a program whose cases drive the code from several threads:
# its cases get the CTest label "concurrency" and the program joins the
# `concurrency_tests` target, which `make test-tsan` builds and runs under the
# thread sanitizer.
function(ostrel_add_test name)
  cmake_parse_arguments(ARG "CONCURRENCY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE OSTREL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/test/data")
  ostrel_set_warnings(${name})
  set(labels)
  if(ARG_CONCURRENCY)
    set(labels LABELS concurrency)
    set_property(GLOBAL APPEND PROPERTY OSTREL_CONCURRENCY_TESTS ${name})
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ${labels})
endfunction()

# Builds every program marked CONCURRENCY; call once all tests are added.
function(ostrel_add_concurrency_tests_target)
  get_property(programs GLOBAL PROPERTY OSTREL_CONCURRENCY_TESTS)
  add_custom_target(concurrency_tests DEPENDS ${programs})
endfunction()
