# The Debian package (cpack -G DEB), made by scripts/package.sh from a release build configured
# with -DKARVEL_PACKAGED=ON and -DCMAKE_INSTALL_PREFIX=/usr.

# The package carries the version text that the programs show: b.cc.d of a.b.c.d.
math(EXPR karvel_cc "${PROJECT_VERSION_PATCH} % 100")
if(karvel_cc LESS 10)
    set(karvel_cc "0${karvel_cc}")
endif()
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION_MINOR}.${karvel_cc}.${PROJECT_VERSION_TWEAK}")
# The changelog that goes into the package starts with this version's entry.
if(KARVEL_PACKAGED)
    file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog newest LIMIT_COUNT 1)
    if(NOT newest MATCHES "^karvel \\(${CPACK_PACKAGE_VERSION}\\) ")
        message(FATAL_ERROR "packaging/changelog starts with \"${newest}\": add an entry for "
                            "karvel (${CPACK_PACKAGE_VERSION}) on top")
    endif()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karvel)
set(CPACK_PACKAGE_VENDOR Karvel)
set(CPACK_PACKAGE_CONTACT "Karvel <support@karvel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal password vault, encrypted with SQLCipher")
# CPack indents each line of the control file's long description; Debian wants them under 80.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Karvel keeps your records (a description, a category, a type, four labelled\n"
    "values and notes) in one local database file, encrypted as a whole with\n"
    "SQLCipher 4 and unlocked with your master password. It syncs with the Karvel\n"
    "phone app over your local network, backs up, restores, exports and imports CSV\n"
    "files (also the exports of KeePassXC, Bitwarden, Chrome and Firefox). The\n"
    "package holds the window (karvel) and the command-line companion (karvel-cli).")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KARVEL_UPDATE_BASE_URL}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What the binaries link comes from dpkg-shlibdeps; the rest the program needs at run time: its
# font, Qt's platform plugins (the window on X11 and Wayland), Qt's own Portuguese texts and the
# SVG icon engine that draws every picture (a plugin, so no binary links it).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-roboto, qt6-qpa-plugins, qt6-translations-l10n, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "sqlcipher")

include(CPack)
