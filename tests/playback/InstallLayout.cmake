# Installs the build into a fresh prefix and checks the layout the program relies on:
#   cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -P InstallLayout.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
  bin/dorvale-player
  share/doc/dorvale-player/README.md
  share/doc/dorvale-player/docs/control-socket.md
  share/doc/dorvale-player/docs/mcp-mode.md
  share/applications/dorvale-player.desktop)
if(EXISTS ${BUILD}/lib/dorvale-player/libdorvale-app.so)
  list(APPEND expected lib/dorvale-player/libdorvale-app.so)
endif()
foreach(path ${expected})
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
# The installed README speaks only of what is installed: no building, no repository layout.
file(READ ${PREFIX}/share/doc/dorvale-player/README.md readme)
foreach(sourceOnly "source tree only" "scripts/" "examples/" "src/" "cmake --install")
  string(FIND "${readme}" "${sourceOnly}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed README speaks of \"${sourceOnly}\", which is not installed")
  endif()
endforeach()
# --help names the installed README, found from the installed executable's own place.
execute_process(COMMAND ${PREFIX}/bin/dorvale-player --help OUTPUT_VARIABLE usage RESULT_VARIABLE result)
file(REAL_PATH ${PREFIX} real)
if(NOT result EQUAL 0 OR NOT usage MATCHES "More, and the MCP tools: ${real}/share/doc/dorvale-player/README.md\n$")
  message(FATAL_ERROR "--help does not point at the installed README:\n${usage}")
endif()
file(REMOVE_RECURSE ${PREFIX})
