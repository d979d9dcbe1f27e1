# Installed layout: the program and its launcher in bin/, sample programme, cue sounds and the help
# document in share/zandrel/, manual pages, the package's copyright and changelogs, a desktop
# entry and an icon.
include(GNUInstallDirs)

set(ZANDREL_PACKAGE_SOURCE ${CMAKE_SOURCE_DIR}/resources/package)
set(ZANDREL_PACKAGE_BUILD ${CMAKE_BINARY_DIR}/package)

install(PROGRAMS ${CMAKE_SOURCE_DIR}/resources/desktop/zandrel-launch DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/examples/kvora.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/examples)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/sounds/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/sounds
        OPTIONAL FILES_MATCHING PATTERN "*.wav" PATTERN "*.mid")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/help
        FILES_MATCHING PATTERN "*.html" PATTERN "*.png")
# The pages of the local-network server.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/web/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/web
        FILES_MATCHING PATTERN "*.html" PATTERN "*.js" PATTERN "*.css" PATTERN "*.png"
        PATTERN "*.svg" PATTERN "*.ico" PATTERN "*.webmanifest")
install(FILES ${ZANDREL_PACKAGE_SOURCE}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME zandrel)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zandrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/zandrel.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# Manual pages and changelogs are installed compressed, without a time stamp in the gzip header
# (gzip -n), so the same sources give the same package.
set(ZANDREL_GZIPPED)
function(zandrel_gzip source output)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${ZANDREL_PACKAGE_BUILD}
                       COMMAND gzip -9nc ${source} > ${output}
                       DEPENDS ${source} VERBATIM)
    set(ZANDREL_GZIPPED ${ZANDREL_GZIPPED} ${output} PARENT_SCOPE)
endfunction()
set(ZANDREL_MAN_PAGES zandrel.1 zandrel-launch.1)
if(TARGET zandrel-wall)
    list(APPEND ZANDREL_MAN_PAGES zandrel-wall.1)
    # The wall's example broker set-up: configuration, access list, credentials file.
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/mqtt/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zandrel/mqtt)
endif()
foreach(page ${ZANDREL_MAN_PAGES})
    configure_file(${CMAKE_SOURCE_DIR}/resources/man/${page}.in ${ZANDREL_PACKAGE_BUILD}/${page} @ONLY)
    zandrel_gzip(${ZANDREL_PACKAGE_BUILD}/${page} ${ZANDREL_PACKAGE_BUILD}/${page}.gz)
endforeach()
zandrel_gzip(${ZANDREL_PACKAGE_SOURCE}/changelog.Debian ${ZANDREL_PACKAGE_BUILD}/changelog.Debian.gz)
zandrel_gzip(${CMAKE_SOURCE_DIR}/CHANGELOG.md ${ZANDREL_PACKAGE_BUILD}/changelog.gz)
add_custom_target(zandrel_package_files ALL DEPENDS ${ZANDREL_GZIPPED})

list(TRANSFORM ZANDREL_MAN_PAGES PREPEND ${ZANDREL_PACKAGE_BUILD}/ OUTPUT_VARIABLE ZANDREL_MAN_FILES)
list(TRANSFORM ZANDREL_MAN_FILES APPEND .gz)
install(FILES ${ZANDREL_MAN_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZANDREL_PACKAGE_SOURCE}/copyright ${ZANDREL_PACKAGE_BUILD}/changelog.Debian.gz
              ${ZANDREL_PACKAGE_BUILD}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zandrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zandrel)
set(CPACK_PACKAGE_VENDOR "Zandrel Developers")
set(CPACK_PACKAGE_CONTACT "Zandrel Developers <zandrel-dev@lists.zandrel.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zandrel Developers <zandrel-dev@lists.zandrel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen countdown timer for debate competitions")
# Lines of the long description are kept under 80 columns.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Zandrel shows the clock of a formal debate on a projector: two titles, the\n"
       "name of the current stage, one clock or two alternating clocks for the\n"
       "affirmative and the negative side, cross-examination turn limits, sound cues\n"
       "at the start, the alarm point, each second of the countdown and the time-out,\n"
       "and alarm and time-out looks.\n"
       "\n"
       "A programme of up to 30 stages, the looks, the sounds and the background are\n"
       "kept in one settings file that Chinese Windows machines can share. The\n"
       "time-keeper drives the timer with function keys and the mouse. The interface\n"
       "and the help document are in Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies come from dpkg-shlibdeps (dpkg-dev); without it CPack would leave them out.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# What the libraries do not pull in: the Qt platform plugins that open a window, Qt's Chinese
# translations, the fonts the Windows face names map onto, a General MIDI sound font for MIDI cues
# and the desktop opener of the help command.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, timgm6mb-soundfont | sound-font, fonts-arphic-uming, fonts-arphic-ukai, fonts-wqy-microhei, xdg-utils")
# xdg-utils alone opens nothing: the help document needs a browser behind it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firefox-esr | chromium | www-browser")
include(CPack)
