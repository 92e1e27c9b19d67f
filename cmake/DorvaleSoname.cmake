# dorvale_soname(<out> <name> <library dirs>): the soname of lib<name>.so as the linker would
# find it (for example libmpv.so.2), read from the library's dynamic section. The app opens a
# few heavy libraries itself when it first needs them, and must ask for exactly the version it
# was compiled against.
function(dorvale_soname out name dirs)
  find_library(dorvale_${name}_library NAMES ${name} HINTS ${dirs} NO_CACHE)
  if(NOT dorvale_${name}_library)
    message(FATAL_ERROR "lib${name}.so not found")
  endif()
  find_program(DORVALE_OBJDUMP NAMES objdump ${CMAKE_OBJDUMP} REQUIRED)
  execute_process(COMMAND ${DORVALE_OBJDUMP} -p ${dorvale_${name}_library}
                  OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed OR NOT dynamic MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "no soname found in ${dorvale_${name}_library}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
