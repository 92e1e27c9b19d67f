# The desktop entry names the program by its absolute path (Exec and TryExec): desktops look a
# bare name up on their own PATH, which often lacks the prefix's bin/ (~/.local/bin), and GLib
# hides an entry whose program it cannot find.
#
# dorvale_write_desktop_entry(<template> <output> <program>) writes the entry for `program`,
# escaped as the desktop entry format wants. Used at configure time for the build tree and at
# install time (with the prefix the install was given) for the installed entry.
function(dorvale_write_desktop_entry template output program)
  # A string value escapes the backslash.
  string(REPLACE "\\" "\\\\" try_exec "${program}")
  # An Exec argument holding a reserved character is quoted, and inside the quotes ", `, $ and \
  # take a backslash; then the value's own escaping doubles every backslash again, and a field
  # code's % is written %%.
  set(exec "${program}")
  string(REGEX MATCH "[ \t\n\"'\\\\><~|&;$*?#()`]" reserved "${program}")
  if(NOT reserved STREQUAL "")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(DORVALE_TRY_EXEC "${try_exec}")
  set(DORVALE_EXEC "${exec}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()
