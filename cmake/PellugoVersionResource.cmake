# The resources of a Windows program: the version resource (FileVersion and
# ProductVersion from the project's VERSION, with the program's name and a
# description) and Pellugo's icon, compiled by the resource compiler into the
# program; on other systems, nothing.
#
#   pellugo_version_resource(TARGET "What the program is")
#
# The icon is made at build time from the PNG files of the hicolor theme that
# the Linux build draws and its package installs: PELLUGO_ICON_FOLDER names
# that folder (the Linux build's packaging/icons; scripts/cross-windows sets
# it), and icotool (Debian's icoutils) puts the sizes Windows shows, 16 to
# 256 pixels, into one pellugo.ico. Without PELLUGO_ICON_FOLDER the programs
# carry no icon.

set(PELLUGO_ICON_FOLDER "" CACHE PATH
    "The Linux build's hicolor icons (BUILD/packaging/icons), made into the Windows programs' icon")

if(WIN32 AND PELLUGO_ICON_FOLDER)
  find_program(PELLUGO_ICOTOOL icotool REQUIRED)
  set(PELLUGO_WINDOWS_ICON ${PROJECT_BINARY_DIR}/pellugo.ico)
  # Windows draws 16 to 64 pixels from bitmaps and takes 256 as PNG.
  set(pngs)
  set(icotoolArguments)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${PELLUGO_ICON_FOLDER}/${size}x${size}/apps/${PELLUGO_APP_ID}.png)
    list(APPEND pngs ${png})
    if(size EQUAL 256)
      list(APPEND icotoolArguments --raw=${png})
    else()
      list(APPEND icotoolArguments ${png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${PELLUGO_WINDOWS_ICON}
      COMMAND ${PELLUGO_ICOTOOL} --create --output=${PELLUGO_WINDOWS_ICON} ${icotoolArguments}
      DEPENDS ${pngs}
      COMMENT "Making pellugo.ico from the hicolor icons in ${PELLUGO_ICON_FOLDER}"
      VERBATIM)
  add_custom_target(pellugo_windows_icon DEPENDS ${PELLUGO_WINDOWS_ICON})
endif()

function(pellugo_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(program ${target} OUTPUT_NAME)
  if(NOT program)
    set(program ${target})
  endif()
  set(icon "")
  if(PELLUGO_WINDOWS_ICON)
    # The first icon of a program is the one Explorer, the Start menu and
    # the installed programs show.
    set(icon "1 ICON \"${PELLUGO_WINDOWS_ICON}\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/VersionInfo.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  if(PELLUGO_WINDOWS_ICON)
    add_dependencies(${target} pellugo_windows_icon)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${PELLUGO_WINDOWS_ICON})
  endif()
endfunction()
