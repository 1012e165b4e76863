# Installation (`cmake --install`), desktop integration and the Debian package (`cpack -G DEB`).
include(GNUInstallDirs)

add_subdirectory(desktop)

install(TARGETS Karnowex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(UNIX AND NOT APPLE AND CMAKE_OBJCOPY)
    # The compilers' version notes (.comment) are of no use in an installed program; Debian's
    # packages go without them.
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:Karnowex>\"
        COMMAND_ERROR_IS_FATAL ANY)")
endif()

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

# What a Debian system expects beside a program: its licence (the machine-readable copyright
# file), its changelog and its manual page, both compressed as Debian compresses them (gzip -9n:
# no name or time stamp inside, so the package is the same from build to build).
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/karnowex)
set(packaged ${CMAKE_CURRENT_BINARY_DIR}/packaged)
file(MAKE_DIRECTORY ${packaged})
foreach(source debian/changelog Karnowex.1)
    get_filename_component(name ${source} NAME)
    execute_process(COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/desktop/${source}
                    OUTPUT_FILE ${packaged}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/desktop/${source})
endforeach()
# The changelog and the AppStream releases name the version too; they must not fall behind it.
file(STRINGS ${PROJECT_SOURCE_DIR}/desktop/debian/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^karnowex \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "desktop/debian/changelog starts with \"${top}\", not version ${PROJECT_VERSION}")
endif()
file(READ ${PROJECT_SOURCE_DIR}/desktop/${KARNOWEX_APP_ID}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<release version=\"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "desktop/${KARNOWEX_APP_ID}.metainfo.xml has no release ${PROJECT_VERSION}")
endif()
install(FILES desktop/debian/copyright ${packaged}/changelog.gz DESTINATION ${doc_dir})
install(FILES ${packaged}/Karnowex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME karnowex)
set(CPACK_PACKAGE_VENDOR "The Karnowex developers")
set(CPACK_PACKAGE_CONTACT "The Karnowex developers <karnowex@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Accounting reference book: model accounting policy, IAS and IFRS")
set(CPACK_PACKAGE_DESCRIPTION
    "Karnowex is the electronic edition of a reference book for accountants, in\n"
    "Russian: a company's model accounting policy with its working chart of\n"
    "accounts, eighteen international financial reporting standards (IAS and IFRS)\n"
    "and six guidance notes. Chapters are read in the program and can be sent to\n"
    "the word processor.")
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
