# `cmake --install` puts the program and its documents under the prefix, and
# CPack packs the same files: on Linux a .tar.gz and a Debian package, for
# Windows a zip of torvikan.exe with its README and licence.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME torvikan)
set(CPACK_PACKAGE_VENDOR "torvikan maintainers")
set(CPACK_PACKAGE_CONTACT "torvikan maintainers <maintainers@users.noreply.c-seed-45949898.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "torvikan asks for a Discord bot's client identifier and an access level
(ADMIN, NORMAL or KICK-BAN) and prints the OAuth2 link that invites the bot
to a server with that level's preset permissions. It makes no network access.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Folders made by the install get these permissions whatever the umask, so
# the packages list the same modes on every machine.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    install(TARGETS torvikan RUNTIME DESTINATION .)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
else()
    # Debian installs manual pages and changelogs compressed with `gzip -9n`:
    # no file name or time in the header, so the same text gives the same bytes.
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    set(debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
    set(manual_page ${PROJECT_BINARY_DIR}/torvikan.1.gz)
    set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
    add_custom_command(
        OUTPUT ${manual_page}
        COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_SOURCE_DIR}/docs/torvikan.1 > ${manual_page}
        DEPENDS ${PROJECT_SOURCE_DIR}/docs/torvikan.1
        VERBATIM)
    add_custom_command(
        OUTPUT ${changelog}
        COMMAND ${GZIP_EXECUTABLE} -9n -c ${debian_dir}/changelog > ${changelog}
        DEPENDS ${debian_dir}/changelog
        VERBATIM)
    add_custom_target(compressed_documents ALL DEPENDS ${manual_page} ${changelog})

    install(TARGETS torvikan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${debian_dir}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
    # Read only by lintian, when it checks the .deb: a plain install and the
    # .tar.gz leave it out, and cpack-options.cmake adds it to the .deb.
    install(FILES ${debian_dir}/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME torvikan
            COMPONENT debian
            EXCLUDE_FROM_ALL)

    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/cpack-options.cmake.in
                   ${PROJECT_BINARY_DIR}/cpack-options.cmake @ONLY)
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-options.cmake)
endif()
include(CPack)
