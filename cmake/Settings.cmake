# Build settings: the maker's help site and the texts of the about box.
set(KONTROLNIK_HELP_HOST "www.kontrolnik.example" CACHE STRING "Host name of the help site (reached over https)")
set(KONTROLNIK_AUTHOR "Autor programu" CACHE STRING "About box: the author's name and the maker's company")
set(KONTROLNIK_HOTLINE "+421 000 000 000 (Po-Pi 8:00-16:00)" CACHE STRING "About box: hotline telephone with working days and hours")
set(KONTROLNIK_RIGHTS_HOLDER "Autor programu" CACHE STRING "About box: the rights holder")
set(KONTROLNIK_RIGHTS_FIRST_YEAR "2021" CACHE STRING "About box: first year of the rights")
set(KONTROLNIK_HOME_PAGE "www.kontrolnik.example" CACHE STRING "About box: home page address without a scheme")
set(KONTROLNIK_LICENCE "Freeware" CACHE STRING "About box: licence text")
set(KONTROLNIK_BUILD_DATE "2023-02-25" CACHE STRING "About box: build date shown beside the version")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
set(KONTROLNIK_LICENCE_TEXT "The program may be used and passed on free of charge and unchanged. It is provided as is, without warranty of any kind." CACHE STRING "Packages: the licence terms in the copyright file (one line)")
set(KONTROLNIK_CONTACT_EMAIL "kontrolnik@kontrolnik.example" CACHE STRING "Packages: the maker's contact address")
# The package is maintained by the maker, whose name and address the about box and the package
# share: one setting each, for both.
set(KONTROLNIK_PACKAGE_MAINTAINER "${KONTROLNIK_RIGHTS_HOLDER} <${KONTROLNIK_CONTACT_EMAIL}>")
if(KONTROLNIK_CONTACT_EMAIL MATCHES "\\.example$")
  message(STATUS "Packages name the example maintainer ${KONTROLNIK_PACKAGE_MAINTAINER}: set KONTROLNIK_RIGHTS_HOLDER and KONTROLNIK_CONTACT_EMAIL for a release")
endif()
