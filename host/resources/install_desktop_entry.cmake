# Run by `cmake --install` and cpack: writes the desktop entry with Exec naming the program by
# its installed path, quoted the way the Desktop Entry specification asks when the path holds
# a reserved character (a prefix with a space, say).
# In: PENDALO_DESKTOP_TEMPLATE, PENDALO_DESKTOP_STAGED, PENDALO_BINDIR, PENDALO_DATADIR, and
# CMAKE_INSTALL_PREFIX as the install gives it.
set(program "${CMAKE_INSTALL_PREFIX}/${PENDALO_BINDIR}/pendalo")
string(REPLACE "%" "%%" program "${program}")
if(program MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  # Inside quotes ", `, $ and \ take a backslash; the string escape rule then doubles every
  # backslash once more.
  string(REPLACE "\\" "\\\\\\\\" program "${program}")
  string(REPLACE "\"" "\\\\\"" program "${program}")
  string(REPLACE "`" "\\\\`" program "${program}")
  string(REPLACE "$" "\\\\$" program "${program}")
  set(program "\"${program}\"")
endif()
set(PENDALO_EXEC "${program}")
configure_file("${PENDALO_DESKTOP_TEMPLATE}" "${PENDALO_DESKTOP_STAGED}" @ONLY)
file(INSTALL "${PENDALO_DESKTOP_STAGED}"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${PENDALO_DATADIR}/applications")
