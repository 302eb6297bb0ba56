# Installation and packages.
#
# `cmake --install` makes the program folder: the program, the two print modules, the report
# templates and the user's README, nothing else. The program finds its modules and templates
# beside itself, so the folder can live anywhere.
#
# CPack makes from it a .tar.gz (just the folder) and a .deb: the folder (without the README) in
# /usr/lib/<multiarch>/kontrolnik, the command /usr/bin/kontrolnik, the menu entry (which also opens Access
# databases from the file manager), the icons, the manual page, and in /usr/share/doc/kontrolnik
# the README, the copyright file and the changelog.

install(TARGETS kontrolnik RUNTIME DESTINATION . COMPONENT program)
install(TARGETS TP07_SLOV TP07 LIBRARY DESTINATION . COMPONENT program)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/printmodule/templates/ DESTINATION . COMPONENT program
        FILES_MATCHING PATTERN "*.fr3")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/README.txt DESTINATION . COMPONENT readme)

# What only the .deb carries; absolute destinations, which the .deb's prefix does not move.
# The program folder is private to the package; under the multiarch folder, as Debian keeps
# private libraries (and no ldconfig runs for them).
set(KONTROLNIK_DEB_PROGRAM_DIR /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/kontrolnik)
set(KONTROLNIK_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${KONTROLNIK_PACKAGE_DIR})
string(REPLACE "/usr/" "../" KONTROLNIK_DEB_LINK_TARGET "${KONTROLNIK_DEB_PROGRAM_DIR}/kontrolnik")
file(CREATE_LINK ${KONTROLNIK_DEB_LINK_TARGET} ${KONTROLNIK_PACKAGE_DIR}/kontrolnik SYMBOLIC)
string(SUBSTRING "${KONTROLNIK_BUILD_DATE}" 0 4 KONTROLNIK_COPYRIGHT_LAST_YEAR)
execute_process(COMMAND date -u -R -d "${KONTROLNIK_BUILD_DATE} 12:00"
                OUTPUT_VARIABLE KONTROLNIK_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${KONTROLNIK_PACKAGE_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${KONTROLNIK_PACKAGE_DIR}/changelog @ONLY)
# Compressed as Debian wants them, without a time stamp, so that the package is reproducible.
foreach(doc changelog man/kontrolnik.1)
  get_filename_component(name ${doc} NAME)
  set(source ${KONTROLNIK_PACKAGE_DIR}/${name})
  if(doc MATCHES "^man/")
    set(source ${CMAKE_SOURCE_DIR}/packaging/${doc})
  endif()
  add_custom_command(OUTPUT ${KONTROLNIK_PACKAGE_DIR}/${name}.gz
                     COMMAND gzip -9nc ${source} > ${KONTROLNIK_PACKAGE_DIR}/${name}.gz
                     DEPENDS ${source} VERBATIM)
  list(APPEND KONTROLNIK_PACKAGE_DOCS ${KONTROLNIK_PACKAGE_DIR}/${name}.gz)
endforeach()
add_custom_target(kontrolnik_package_docs ALL DEPENDS ${KONTROLNIK_PACKAGE_DOCS})

install(FILES ${KONTROLNIK_PACKAGE_DIR}/kontrolnik DESTINATION /usr/bin COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kontrolnik.desktop DESTINATION /usr/share/applications
        COMPONENT desktop EXCLUDE_FROM_ALL)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor DESTINATION /usr/share/icons
        COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/kontrolnik.svg DESTINATION /usr/share/icons/hicolor/scalable/apps
        COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${KONTROLNIK_PACKAGE_DIR}/kontrolnik.1.gz DESTINATION /usr/share/man/man1 COMPONENT desktop
        EXCLUDE_FROM_ALL)
install(FILES ${KONTROLNIK_PACKAGE_DIR}/copyright ${KONTROLNIK_PACKAGE_DIR}/changelog.gz
              ${CMAKE_SOURCE_DIR}/packaging/README.txt
        DESTINATION /usr/share/doc/kontrolnik COMPONENT desktop EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME kontrolnik)
set(CPACK_PACKAGE_VENDOR "${KONTROLNIK_RIGHTS_HOLDER}")
set(CPACK_PACKAGE_CONTACT "${KONTROLNIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for the inspection records of electrical appliances")
# The extended description: lines of at most 80 characters, as Debian wants them.
set(CPACK_PACKAGE_DESCRIPTION "Read-only viewer for the inspection records of electrical appliances that
the inspection program Omnira exports into a Microsoft Access file
(Kontrolnik.mdb): an overview of overdue, soon due and failed appliances,
printed reports, a data browser with search, and export to XML or text.
The user interface is in Slovak.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://${KONTROLNIK_HOME_PAGE}")
set(CPACK_PACKAGE_FILE_NAME "kontrolnik-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 2)

set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not tell: the faces the windows are drawn in, Qt's X11 platform plugin,
# Qt's Slovak texts, and xdg-open for help pages.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wine, fonts-liberation, qt6-translations-l10n, xdg-utils")

# Settings that differ between the two packages, read by CPack for each generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/KontrolnikCPackGenerators.cmake)
string(CONFIGURE [=[
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL program readme)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  # Unpacked, the archive gives one folder, not loose files among the user's own.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL program desktop)
  set(CPACK_PACKAGING_INSTALL_PREFIX @KONTROLNIK_DEB_PROGRAM_DIR@)
endif()
]=] KONTROLNIK_CPACK_GENERATORS @ONLY)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "${KONTROLNIK_CPACK_GENERATORS}")

include(CPack)
