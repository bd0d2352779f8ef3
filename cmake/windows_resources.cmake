# SPDX-License-Identifier: MIT
# A Windows program's resources: the icon, the application manifest (the themed controls, a
# scale per monitor, the supported Windows versions, long paths) and a version resource that
# names the program as `description`.
function(quorvane_windows_resources target description)
  set(QUORVANE_RC_ICON ${PROJECT_SOURCE_DIR}/src/app/quorvane.ico)
  set(QUORVANE_RC_MANIFEST ${PROJECT_SOURCE_DIR}/src/app/quorvane.manifest)
  set(QUORVANE_RC_DESCRIPTION ${description})
  get_target_property(QUORVANE_RC_NAME ${target} OUTPUT_NAME)
  if(NOT QUORVANE_RC_NAME)
    set(QUORVANE_RC_NAME ${target})
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/app/quorvane.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres does not see what the script includes: the build is told.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
    "${QUORVANE_RC_ICON};${QUORVANE_RC_MANIFEST}")
endfunction()
