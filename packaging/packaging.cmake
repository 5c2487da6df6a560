# What an installed game needs besides its programs and content: the desktop menu entry, the icon, the
# software-centre description and the manual page; and a Debian package of it all (`cpack -G DEB`).
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tugdoll.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TUGDOLL_CONTENT_DIR}/sprites/app_icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME tugdoll.svg)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tugdoll.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/tugdoll.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME tugdoll)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ragdoll physics game")
set(CPACK_PACKAGE_CONTACT "Tugdoll developers <tugdoll@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the programs link, found from the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
