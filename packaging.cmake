# SPDX-License-Identifier: MIT
# The Debian package: cpack -G DEB in the build folder gives quorvane_VERSION_ARCH.deb.

# The package's own name, whatever the project's spelling.
set(quorvane_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvane)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${quorvane_docdir})
# The project's changelog, and the package's own in the form Debian reads.
foreach(pair "CHANGELOG.md|changelog.gz" "packaging/changelog.Debian|changelog.Debian.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/${source} > ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "doc_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${CMAKE_BINARY_DIR}/${name})
  install(FILES ${CMAKE_BINARY_DIR}/${name} DESTINATION ${quorvane_docdir})
endforeach()

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "The Quorvane developers <developers@quorvane.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor of the research state and cash in saved games")
# The extended description, one line a paragraph line; CPack indents it under the summary.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quorvane edits a saved game in place. The game keeps several players in each"
  "save, each with cash and a research state over eight tech areas. Pick one of"
  "the ten save slots, choose how far research has advanced in each area (or one"
  "of four presets) and, optionally, an amount of cash: Quorvane rewrites every"
  "player of that save, and never leaves the save half-written."
  "."
  "The package holds the window, quorvane, and its command-line companion,"
  "quorvane-cli, for scripts and for players without a desktop.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Folders are given the usual 0755 whatever the build folder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
