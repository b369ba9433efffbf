# The licence and the release notes where Debian looks for them, and a .deb built by CPack:
# `cpack -G DEB` in a build configured with -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh).

set(BREVASTO_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/brevasto)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${BREVASTO_DOCDIR})
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/changelog changelog
    COMMAND ${GZIP} -9nf changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(brevasto_changelog ALL DEPENDS changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${BREVASTO_DOCDIR})

set(CPACK_PACKAGE_NAME brevasto)
set(CPACK_PACKAGE_VENDOR "The Brevasto developers")
set(CPACK_PACKAGE_CONTACT "The Brevasto developers <brevasto@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "redirect pages for affiliate links")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/brevasto/brevasto")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION "Paste an affiliate link and Brevasto writes, as you type, the complete source
of a redirect page for it: a PHP page that answers with a Location header, or
an HTML page that redirects by meta refresh or by script. Copy the page or
save it to a file and put it on your own web server.

From the command line, --print writes one page to standard output and --batch
makes a page for every row of a CSV file.")
# The libraries it links against are found by dpkg-shlibdeps; what it loads at run time
# is named here: Qt's platform plugins for X11 and Wayland, and Liberation Sans, the
# stand-in its window is designed with where "MS Sans Serif" is missing. Not as one of
# alternatives: every Debian has some font already, so an alternative would never bring it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
