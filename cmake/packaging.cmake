# Installing the game as Debian lays out its games, and packing that install as a .deb:
#   PREFIX/games/ranch-courier                      the program
#   PREFIX/share/games/ranch-courier/               scenes/, assets/, config/ (found from the
#                                                   program's own place: any prefix works)
#   PREFIX/share/applications/ranch-courier.desktop the desktop menu's entry
#   PREFIX/share/icons/hicolor/NxN/apps/            the icon (scripts/make-icons.sh)
#   PREFIX/share/metainfo/                          AppStream metadata for software centres
#   PREFIX/share/man/man6/ranch-courier.6.gz        the manual page, made from --help
# `./package` builds a release and packs it; the player's own data stays in $XDG_DATA_HOME and
# $XDG_CONFIG_HOME, which no package file touches.

include(GNUInstallDirs)
set(RC_APP_ID io.ranchcourier.RanchCourier)
set(RC_DATA_DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/games/ranch-courier)

install(TARGETS ranch-courier RUNTIME DESTINATION games)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/scenes ${CMAKE_SOURCE_DIR}/config
        DESTINATION ${RC_DATA_DESTINATION})
# The assets' own README says where they come from and their licence: it ships with them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets DESTINATION ${RC_DATA_DESTINATION})

set(RC_INSTALLED_PROGRAM ${CMAKE_INSTALL_PREFIX}/games/ranch-courier)
configure_file(${CMAKE_SOURCE_DIR}/packaging/ranch-courier.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/ranch-courier.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${RC_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${RC_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/ranch-courier.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${RC_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}x${size}/ranch-courier.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/ranch-courier.6.gz
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/make-manpage.py
            $<TARGET_FILE:ranch-courier> ${CMAKE_BINARY_DIR}/packaging/ranch-courier.6
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/ranch-courier.6
    DEPENDS ranch-courier ${CMAKE_SOURCE_DIR}/scripts/make-manpage.py
    COMMENT "Manual page from --help")
  add_custom_target(manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/ranch-courier.6.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/ranch-courier.6.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ranch-courier)
set(CPACK_PACKAGE_VENDOR "Ranch Courier developers")
set(CPACK_PACKAGE_CONTACT "Ranch Courier developers <maintainers@ranchcourier.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive a truck and walk animals to the farm, the zoo and the city")
set(CPACK_PACKAGE_DESCRIPTION "A single-player 3D game of short transport missions with \
animals: six animal modes of five levels each and a ten-level farm run, at the wheel of a truck \
or on foot.")
# The package installs where the build was configured to (./package configures /usr), so the
# desktop entry's path to the program is the one the package puts it at.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links (SDL2, SDL2_mixer, Box2D, SQLite, ...) are found by
# dpkg-shlibdeps from the binary itself, so the list never drifts from what is linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no library link shows: the interface's font (DejaVu Sans, read from
# /usr/share/fonts/truetype/dejavu when the game ships none of its own) and Mesa's OpenGL
# drivers for machines without a vendor driver.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
include(CPack)
