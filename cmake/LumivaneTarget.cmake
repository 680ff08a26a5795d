# Every target of the project compiles with the same strict warnings.
function(lumivane_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# lumivane_library(name SOURCES ... DEPS ...): a static library rooted at src/.
function(lumivane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lumivane_strict(${name})
endfunction()

# lumivane_test(name SOURCES ... DEPS ... [LABELS ...]): one GoogleTest executable registered with ctest.
function(lumivane_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lumivane_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  lumivane_strict(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 30
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMIVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};LUMIVANE_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()
