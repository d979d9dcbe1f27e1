# Installed layout: the program and its launcher in bin/, sample programme and cue sounds in
# share/zandrel/, a desktop entry and an icon.
include(GNUInstallDirs)

install(PROGRAMS ${CMAKE_SOURCE_DIR}/resources/desktop/zandrel-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/examples/kvora.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/examples)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/sounds/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/sounds
        OPTIONAL FILES_MATCHING PATTERN "*.wav" PATTERN "*.mid")
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zandrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zandrel.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VENDOR "Zandrel")
set(CPACK_PACKAGE_CONTACT "Zandrel maintainers <zandrel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Full-screen countdown timer for debate competitions")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, timgm6mb-soundfont, fonts-arphic-uming, fonts-arphic-ukai, fonts-wqy-microhei")
include(CPack)
