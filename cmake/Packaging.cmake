# Installation (`cmake --install`), desktop integration and the Debian package (`cpack -G DEB`).
include(GNUInstallDirs)

add_subdirectory(desktop)

install(TARGETS Karnowex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(UNIX AND NOT APPLE)
    # The desktop entry, the AppStream metadata and the icon share one id, so software centres
    # and docks can match the running window to its entry and its icon.
    install(FILES desktop/${KARNOWEX_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES desktop/${KARNOWEX_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${KARNOWEX_ICON_SVG}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${KARNOWEX_APP_ID}.svg)
    if(KARNOWEX_ICON_PNGS)
        install(DIRECTORY ${KARNOWEX_ICON_DIR}/
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    endif()
endif()

set(CPACK_PACKAGE_NAME karnowex)
set(CPACK_PACKAGE_VENDOR "The Karnowex developers")
set(CPACK_PACKAGE_CONTACT "The Karnowex developers <karnowex@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Accounting reference book: model accounting policy, IAS and IFRS")
set(CPACK_PACKAGE_DESCRIPTION
    "Karnowex is the electronic edition of a reference book for accountants, in Russian: a\n"
    "company's model accounting policy with its working chart of accounts, eighteen\n"
    "international financial reporting standards (IAS and IFRS) and six guidance notes.\n"
    "Chapters are read in the program and can be sent to the word processor.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) finds the libraries the program links. Two needs it cannot see:
# "Send to Word" goes through xdg-open, and the window's pictures are SVG, which Qt draws with
# the plugins of libqt6svg6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, libqt6svg6")

include(CPack)
