# Desktop integration files and the Debian package (cpack -G DEB).
if(VIRELOUP_BUILD_GUI)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/vireloup.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/vireloup.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

# The licence (GPL-3+) and the notices of the libraries the programs use.
# The notices list every library linked in or built in: check them when a
# library is added or dropped (zlib, minizip and pugixml came with the other
# DAWs' readers).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_SOURCE_DIR}/packaging/THIRD-PARTY-NOTICES.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vireloup")
set(CPACK_PACKAGE_VENDOR "Vireloup")
set(CPACK_PACKAGE_CONTACT "Vireloup developers <vireloup@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
# Library dependencies come from the binaries themselves; the fonts are
# what the window asks for by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-noto-color-emoji")
include(CPack)
