# dorvale_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [APPLICATION core|gui]
#                  [LABELS <labels...>] [TIMEOUT <s>])
#
# One GoogleTest executable; every test runs muted, with Qt's offscreen platform, and never
# touches the user's folders: tests/support/TestEnvironment.cpp points the XDG folders into the
# build tree before main, and the fixtures in tests/ give each test its own DORVALE_PLAYER_HOME.
# The session bus points nowhere, so that an app-side player never shows up in the desktop's
# media controls; tests that need a bus start a private one themselves. A program that runs Qt's
# event loop says which application it needs (APPLICATION core or gui); tests/support makes it.
find_package(GTest REQUIRED)
include(GoogleTest)

# Under a sanitizer everything runs several times slower: CTest's time limits and the limits the
# tests give what takes real time (tests/support/TestTime.h) stretch by this factor.
if(DORVALE_SANITIZE)
  set(DORVALE_TEST_TIME_SCALE 5)
else()
  set(DORVALE_TEST_TIME_SCALE 1)
endif()

function(dorvale_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;APPLICATION" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_compile_definitions(${name} PRIVATE
    DORVALE_TEST_SCRATCH="${PROJECT_BINARY_DIR}/test-scratch"
    DORVALE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    DORVALE_TEST_BINARY_DIR="${PROJECT_BINARY_DIR}"
    DORVALE_TEST_TIME_SCALE=${DORVALE_TEST_TIME_SCALE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_APPLICATION)
    if(NOT ARG_APPLICATION MATCHES "^(core|gui)$")
      message(FATAL_ERROR "dorvale_add_test(${name}): APPLICATION is core or gui, not ${ARG_APPLICATION}")
    endif()
    target_link_libraries(${name} PRIVATE dorvale_test_${ARG_APPLICATION}_application)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${DORVALE_TEST_TIME_SCALE}")
  # `tests-<label>` builds every test program of a label, for runs that want only some of them.
  foreach(label IN LISTS ARG_LABELS)
    if(NOT TARGET tests-${label})
      add_custom_target(tests-${label})
    endif()
    add_dependencies(tests-${label} ${name})
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      LABELS "${ARG_LABELS}")
endfunction()
