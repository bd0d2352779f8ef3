# SPDX-License-Identifier: MIT
# What each Debian package holds beyond its programs and data: the copyright file and the two
# changelogs in /usr/share/doc/PACKAGE, one install component a package (tools/package.sh
# installs each component on its own and builds the package from it).
set(quorvane_packages quorvane quorvane-cli quorvane-data)

# The project's changelog, and the packages' own in the form Debian reads, compressed without
# a name or time in the gzip header.
set(quorvane_changelogs)
foreach(pair "CHANGELOG.md|changelog.gz" "packaging/changelog.Debian|changelog.Debian.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/${source} > ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "doc_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${CMAKE_BINARY_DIR}/${name})
  list(APPEND quorvane_changelogs ${CMAKE_BINARY_DIR}/${name})
endforeach()

foreach(package ${quorvane_packages})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${quorvane_changelogs}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${package})
endforeach()

# Lintian's overrides, each with the reason beside it.
foreach(package quorvane-cli quorvane-data)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${package}.lintian-overrides RENAME ${package}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${package})
endforeach()
