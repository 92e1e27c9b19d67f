# dorvale_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [LABELS <labels...>] [TIMEOUT <s>])
#
# One GoogleTest executable; every test runs muted, with Qt's offscreen platform, and never
# touches the user's folders: the fixture in tests/support gives each test its own
# DORVALE_PLAYER_HOME, and the environment below points the XDG folders into the build tree.
# The session bus points nowhere, so that an app-side player never shows up in the desktop's
# media controls; tests that need a bus start a private one themselves.
find_package(GTest REQUIRED)
include(GoogleTest)

function(dorvale_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(scratch ${PROJECT_BINARY_DIR}/test-scratch)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      LABELS "${ARG_LABELS}"
      ENVIRONMENT "DORVALE_PLAYER_MUTED=1;QT_QPA_PLATFORM=offscreen;XDG_STATE_HOME=${scratch}/state;XDG_CONFIG_HOME=${scratch}/config;XDG_DATA_HOME=${scratch}/data;DBUS_SESSION_BUS_ADDRESS=unix:path=${scratch}/no-session-bus;DORVALE_SOURCE_DIR=${PROJECT_SOURCE_DIR};DORVALE_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
