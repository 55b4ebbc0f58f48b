# `cmake --install` puts the program and its manual page under the prefix;
# CPack makes a .tar.gz and a Debian package of the same files.
include(GNUInstallDirs)
install(TARGETS torvikan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/torvikan.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME torvikan)
set(CPACK_PACKAGE_VENDOR "torvikan maintainers")
set(CPACK_PACKAGE_CONTACT "torvikan maintainers <maintainers@users.noreply.c-seed-45949898.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "torvikan asks for a Discord bot's client identifier and an access level
(ADMIN, NORMAL or KICK-BAN) and prints the OAuth2 link that invites the bot
to a server with that level's preset permissions. It makes no network access.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
