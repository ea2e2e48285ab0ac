# Installation (cmake --install build --prefix P) and the Debian package
# (cd build && cpack -G DEB). Installed, the player keeps its settings and
# lyrics in $XDG_CONFIG_HOME/lumo.
include(GNUInstallDirs)
set(desktop "${CMAKE_SOURCE_DIR}/resources/desktop")
if(TARGET lumo)
  install(TARGETS lumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS lumo-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${desktop}/lumo.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo carries the project's version.
set(metainfo "${CMAKE_BINARY_DIR}/io.github.lumo_player.Lumo.metainfo.xml")
configure_file("${desktop}/io.github.lumo_player.Lumo.metainfo.xml.in" "${metainfo}" @ONLY)
install(FILES "${metainfo}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY "${desktop}/icons/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The manual pages (with the project's version) and the change log,
# compressed as Debian expects them; the licence and the copyright notices.
find_program(GZIP gzip REQUIRED)
set(packageFiles "${CMAKE_SOURCE_DIR}/resources/package")
set(compressed)
foreach(page lumo lumo-tool)
  set(LUMO_VERSION ${PROJECT_VERSION})
  configure_file("${CMAKE_SOURCE_DIR}/docs/man/${page}.1" "${CMAKE_BINARY_DIR}/man/${page}.1" @ONLY)
  list(APPEND compressed "${CMAKE_BINARY_DIR}/man/${page}.1")
endforeach()
configure_file("${packageFiles}/changelog" "${CMAKE_BINARY_DIR}/doc/changelog" COPYONLY)
list(APPEND compressed "${CMAKE_BINARY_DIR}/doc/changelog")
set(gzipped)
foreach(file ${compressed})
  add_custom_command(OUTPUT "${file}.gz" COMMAND ${GZIP} -9nkf "${file}" DEPENDS "${file}" VERBATIM)
  list(APPEND gzipped "${file}.gz")
endforeach()
add_custom_target(lumo_package_files ALL DEPENDS ${gzipped})
install(FILES "${CMAKE_BINARY_DIR}/man/lumo.1.gz" "${CMAKE_BINARY_DIR}/man/lumo-tool.1.gz"
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES "${CMAKE_BINARY_DIR}/doc/changelog.gz" "${packageFiles}/copyright"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumo)

set(CPACK_PACKAGE_NAME lumo)
set(CPACK_PACKAGE_VENDOR "Lumo")
set(CPACK_PACKAGE_CONTACT "The Lumo developers <lumo-player@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Small M4A player with synchronised lyrics")
set(CPACK_PACKAGE_DESCRIPTION "Plays M4A songs in one small skinned window with a playlist,
equalizer, tempo and pitch change and synchronised lyrics; converts other
audio and video files to M4A with ffmpeg and fdkaac; edits tags.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# Debian 12's runtime packages: the libraries the programs link, the Qt
# platform plugins, the fonts the player maps its faces to, the certificate
# authorities of the lyrics search, and the two programs the converter runs.
# libfdk-aac2 is in Debian's non-free component and fdkaac in contrib; both
# are needed (the player decodes with FDK-AAC, and converting a dropped file
# is part of playing it), so they are Depends: apt then says at install time
# when those components are not enabled, not a failed conversion later.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libc6, libstdc++6, libgcc-s1, libfdk-aac2, libsdl2-2.0-0, libqt6core6, libqt6gui6, libqt6widgets6, libqt6dbus6, qt6-qpa-plugins, libxcb1, libtag1v5, libsoundtouch1, libcurl4, ca-certificates, libfreetype6, libfontconfig1, fonts-wqy-zenhei, fonts-arphic-uming, fonts-dejavu-core, ffmpeg, fdkaac")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session")
include(CPack)
