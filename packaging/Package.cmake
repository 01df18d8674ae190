# The Debian package that scripts/package makes with CPack: everything
# `cmake --install` puts in place, below /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellugo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PELLUGO_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PELLUGO_MAKER_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for a flight simulator's add-on launch lists")
set(CPACK_PACKAGE_DESCRIPTION
"Pellugo edits exe.xml, the programs a flight simulator starts beside
itself, and dll.xml, the libraries it loads into itself: in a window that
shows the list as a tree, and with pellugo-cli from scripts, which also
checks and repairs damaged lists. On Linux it finds the lists in the Wine
prefix. Saving never leaves a half-written file, and the list as it was
loaded is kept as a backup beside it.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(PELLUGO_BUILD_WINDOW)
  # Qt loads the window system's plugin at run time, so shlibdeps cannot see it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
  # Qt's own words (Yes, No, the file dialog) in the interface language.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
endif()

include(CPack)
