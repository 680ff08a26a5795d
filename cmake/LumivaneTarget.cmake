# SPDX-License-Identifier: Apache-2.0
# Every target of the project compiles with the same strict warnings. They are errors while
# developing and in CI; a packager whose newer compiler warns about something new turns
# LUMIVANE_WERROR off rather than patching the build.
function(lumivane_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(LUMIVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The hardening distributions build their packages with, so the .deb made from build/ is
# hardened as it stands. FORTIFY needs optimisation, so it applies to the optimised builds
# only. The sanitizer builds go without it: FORTIFY's checked copies hide accesses from
# AddressSanitizer, and their flags are the sanitizers' own.
# The Windows build goes without too: its linker makes PE files, which have no RELRO, and
# MinGW's FORTIFY and stack protectors need a library of their own (libssp) shipped beside
# the program.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=" OR WIN32)
  set(lumivane_hardening_default OFF)
else()
  set(lumivane_hardening_default ON)
endif()
option(LUMIVANE_HARDENING "Build with FORTIFY, stack protectors, control-flow protection, PIE and full RELRO"
       ${lumivane_hardening_default})
if(LUMIVANE_HARDENING)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  # -U first: some compilers define a level of their own, and redefining it would warn.
  add_compile_options(-fstack-protector-strong
                      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
  add_link_options(LINKER:-z,relro,-z,now)
  # What Debian's compiler adds of its own on x86-64 and hardening-check looks for; taken
  # where the compiler knows them (-fcf-protection is for x86 only).
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "LUMIVANE_COMPILER_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      add_compile_options(${flag})
    endif()
  endforeach()
endif()

# Windows: the system's headers without their min/max macros and rarely used parts, the
# calls of Windows 10 and later, and the C library's POSIX-named gmtime_r and localtime_r.
if(WIN32)
  add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 _POSIX_THREAD_SAFE_FUNCTIONS)
endif()

# lumivane_library(name SOURCES ... DEPS ...): a static library rooted at src/.
function(lumivane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lumivane_strict(${name})
endfunction()

# lumivane_test(name [PORTABLE] SOURCES ... DEPS ... [LABELS ...]): one GoogleTest executable
# registered with ctest. Only PORTABLE tests are built for Windows (docs/windows.md): the
# others test Linux itself (namespaces, veth pairs, file limits) or the window.
function(lumivane_test name)
  cmake_parse_arguments(ARG "PORTABLE" "" "SOURCES;DEPS;LABELS" ${ARGN})
  if(WIN32 AND NOT ARG_PORTABLE)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} lumivane_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  lumivane_strict(${name})
  set(environment "QT_QPA_PLATFORM=offscreen;LUMIVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                  "LUMIVANE_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
  # A cross build runs each test program whole, through the emulator (wine): one start of
  # it per program instead of one per test, which is most of the time under wine.
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${environment}")
    return()
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 30
    TEST_LIST ${name}_TESTS)
  # gtest_discover_tests flattens list-valued PROPERTIES whatever their escaping: of an
  # ENVIRONMENT list only the first variable would arrive, the rest read as property names.
  # ctest reads this file after the discovered tests and sets each list whole.
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_file}"
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
       "    LABELS [==[${ARG_LABELS}]==]\n"
       "    ENVIRONMENT [==[${environment}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()

# lumivane_ring(library folder ALLOWS folder...): the rings the program is built in,
# enforced. Every source under src/<folder> may include headers of its own folder and of
# the folders allowed, and no other: the library's build fails, naming the file and the
# include, otherwise. A library's links alone would not catch an include of a header
# whose code is inline.
function(lumivane_ring library folder)
  cmake_parse_arguments(ARG "" "" "ALLOWS" ${ARGN})
  file(GLOB sources RELATIVE ${PROJECT_SOURCE_DIR}/src CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${folder}/*.h ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/src/ OUTPUT_VARIABLE paths)
  string(REPLACE ";" "," allowed "${folder};${ARG_ALLOWS}")
  string(REPLACE ";" "," listed "${sources}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${library}_ring.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DALLOWED=${allowed} -DSOURCES=${listed}
            -DROOT=${PROJECT_SOURCE_DIR}/src -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckRing.cmake
    DEPENDS ${paths} ${PROJECT_SOURCE_DIR}/cmake/CheckRing.cmake
    COMMENT "Checking the includes of src/${folder}" VERBATIM)
  add_custom_target(${library}_ring DEPENDS ${stamp})
  add_dependencies(${library} ${library}_ring)
endfunction()
