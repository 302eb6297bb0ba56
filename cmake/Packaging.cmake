# Installation and packages.
#
# `cmake --install` makes the program folder: the program, the two print modules, the report
# templates and the user's README, nothing else. The program finds its modules, templates and
# database beside itself, so the folder can live anywhere.
#
# CPack makes from it a .tar.gz (just the folder) and a .deb (the folder under /opt/kontrolnik,
# plus the menu entry, the icon and the menu's launcher, which go in only with the package).

install(TARGETS kontrolnik RUNTIME DESTINATION . COMPONENT program)
install(TARGETS TP07_SLOV TP07 LIBRARY DESTINATION . COMPONENT program)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/printmodule/templates/ DESTINATION . COMPONENT program
        FILES_MATCHING PATTERN "*.fr3")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/README.txt DESTINATION . COMPONENT program)

install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/kontrolnik-spust DESTINATION . COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kontrolnik.desktop DESTINATION /usr/share/applications
        COMPONENT desktop EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor DESTINATION /usr/share/icons
        COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/kontrolnik.svg DESTINATION /usr/share/icons/hicolor/scalable/apps
        COMPONENT desktop EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME kontrolnik)
set(CPACK_PACKAGE_VENDOR "${KONTROLNIK_RIGHTS_HOLDER}")
set(CPACK_PACKAGE_CONTACT "${KONTROLNIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Viewer for the inspection records of electrical appliances")
set(CPACK_PACKAGE_DESCRIPTION
    "Read-only viewer for the inspection records of electrical appliances exported into a Microsoft Access file Kontrolnik.mdb: overview of overdue, soon due and failed appliances, printed reports, browsing, search and export.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://${KONTROLNIK_HOME_PAGE}")
set(CPACK_PACKAGE_FILE_NAME "kontrolnik-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 2)

set(CPACK_COMPONENTS_ALL program desktop)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not tell: the faces the windows are drawn in, Qt's X11 platform plugin,
# Qt's Slovak button texts, and xdg-open for help pages and the launcher.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wine, fonts-liberation, qt6-translations-l10n, xdg-utils")

# Settings that differ between the two packages, read by CPack for each generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/KontrolnikCPackGenerators.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} [=[
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL program)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  # Unpacked, the archive gives one folder, not loose files among the user's own.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /opt/kontrolnik)
endif()
]=])

include(CPack)
