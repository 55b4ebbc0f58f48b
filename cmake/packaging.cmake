# `cmake --install` puts the program and its documents under the prefix, or
# (the archive component) into the one folder of an archive named for the
# version and the target, such as torvikan-1.0.0-aarch64-linux.tar.gz, that
# holds the program, the README, the licence and (but on Windows) the manual
# page. packaging/dist packs the archives itself, so that they are
# reproducible; CPack makes the Debian package alone.
include(GNUInstallDirs)

# The project's home is project(HOMEPAGE_URL), its GitHub repository. The
# manual page, the .deb and the manifests take it from there; the README,
# installed as it is, is held to it by docs.names. The contact follows from
# it: GitHub's no-reply address of the home's owner where a mail address must
# stand (the .deb's Maintainer and changelog), and the issues page to reach us.
if(NOT PROJECT_HOMEPAGE_URL MATCHES "^https://github\\.com/([A-Za-z0-9-]+)/[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "project(HOMEPAGE_URL) should be a GitHub repository, "
                        "https://github.com/OWNER/NAME: '${PROJECT_HOMEPAGE_URL}'")
endif()
set(TORVIKAN_ISSUES ${PROJECT_HOMEPAGE_URL}/issues)
set(TORVIKAN_MAINTAINER "torvikan maintainers <${CMAKE_MATCH_1}@users.noreply.github.com>")

# The manual page with the version and the home filled in, in a folder of its
# own, which even a build in the source folder does not share with the
# original.
set(manual ${PROJECT_BINARY_DIR}/documents/torvikan.1)
set(readme ${PROJECT_SOURCE_DIR}/README.md)
configure_file(${PROJECT_SOURCE_DIR}/docs/torvikan.1.in ${manual} @ONLY)

# The target in the archive's name: processor, then system. Apple's compilers
# build for the processors in CMAKE_OSX_ARCHITECTURES, whatever the host is.
set(archive_processor ${CMAKE_SYSTEM_PROCESSOR})
if(APPLE AND CMAKE_OSX_ARCHITECTURES)
    set(archive_processor ${CMAKE_OSX_ARCHITECTURES})
endif()
string(TOLOWER "${archive_processor}" archive_processor)
if(archive_processor MATCHES "^(amd64|x64)$")
    set(archive_processor x86_64)
elseif(archive_processor STREQUAL "arm64")
    set(archive_processor aarch64)
endif()
string(TOLOWER "${CMAKE_SYSTEM_NAME}" archive_system)
if(APPLE)
    set(archive_system macos)
endif()
set(TORVIKAN_ARCHIVE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${archive_processor}-${archive_system}
    CACHE STRING "The name of the archive and of the one folder it opens into")

# The Debian architecture a cross build's program runs on, or nothing: the
# downloads' two by name, any other as dpkg-architecture names the
# toolchain's GNU triplet (s390x-linux-gnu is s390x, arm-linux-gnueabihf is
# armhf).
function(debian_architecture_of_target result)
    set(${result} "" PARENT_SCOPE)
    if(archive_processor STREQUAL "x86_64")
        set(${result} amd64 PARENT_SCOPE)
        return()
    elseif(archive_processor STREQUAL "aarch64")
        set(${result} arm64 PARENT_SCOPE)
        return()
    endif()
    set(triplet ${CMAKE_LIBRARY_ARCHITECTURE})
    if(NOT triplet)
        set(target_option "")
        if(CMAKE_CXX_COMPILER_TARGET)
            set(target_option ${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET})
        endif()
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${target_option} -dumpmachine
                        OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    find_program(DPKG_ARCHITECTURE_EXECUTABLE dpkg-architecture)
    if(triplet AND DPKG_ARCHITECTURE_EXECUTABLE)
        execute_process(COMMAND ${DPKG_ARCHITECTURE_EXECUTABLE} -t ${triplet} -qDEB_HOST_ARCH
                        OUTPUT_VARIABLE architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET RESULT_VARIABLE status)
        if(status EQUAL 0)
            set(${result} ${architecture} PARENT_SCOPE)
        endif()
    endif()
endfunction()

set(CPACK_PACKAGE_NAME torvikan)
set(CPACK_PACKAGE_CONTACT ${TORVIKAN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "torvikan asks for a Discord bot's client identifier and an access level
(ADMIN, NORMAL or KICK-BAN) and prints the OAuth2 link that invites the bot
to a server with that level's preset permissions. It makes no network access.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_STRIP_FILES ON)

# Folders made by the install get these permissions whatever the umask, so
# the packages list the same modes on every machine.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    install(TARGETS torvikan RUNTIME DESTINATION .)
    install(FILES ${readme} ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
else()
    # Debian installs manual pages and changelogs compressed with `gzip -9n`:
    # no file name or time in the header, so the same text gives the same bytes.
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    set(debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
    # Debian's changelog and copyright name the contact.
    configure_file(${debian_dir}/changelog.in ${PROJECT_BINARY_DIR}/documents/changelog @ONLY)
    configure_file(${debian_dir}/copyright.in ${PROJECT_BINARY_DIR}/documents/copyright @ONLY)
    set(manual_page ${PROJECT_BINARY_DIR}/torvikan.1.gz)
    set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
    add_custom_command(
        OUTPUT ${manual_page}
        COMMAND ${GZIP_EXECUTABLE} -9n -c ${manual} > ${manual_page}
        DEPENDS ${manual}
        VERBATIM)
    add_custom_command(
        OUTPUT ${changelog}
        COMMAND ${GZIP_EXECUTABLE} -9n -c ${PROJECT_BINARY_DIR}/documents/changelog > ${changelog}
        DEPENDS ${PROJECT_BINARY_DIR}/documents/changelog
        VERBATIM)
    add_custom_target(compressed_documents ALL DEPENDS ${manual_page} ${changelog})

    # A plain install, as distributions package it: the program, its manual
    # page, the README and the licence where Arch and Fedora keep licences.
    install(TARGETS torvikan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
    install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
    install(FILES ${readme} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)
    install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/torvikan
            COMPONENT documents)
    # Debian's own documents, for the .deb alone, in
    # place of those two: there the licence is the DEP-5 copyright file, and
    # lintian takes a LICENSE beside it for a second one. The lintian
    # override is read only by lintian, when it checks the .deb.
    install(FILES ${PROJECT_BINARY_DIR}/documents/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR}
            COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES ${debian_dir}/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME torvikan
            COMPONENT debian
            EXCLUDE_FROM_ALL)
    # The archive: one folder, as users of other systems' downloads expect,
    # with the manual page as it is, for `man ./torvikan.1` or any man folder.
    install(TARGETS torvikan RUNTIME DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
    install(FILES ${readme} ${PROJECT_SOURCE_DIR}/LICENSE ${manual}
            DESTINATION .
            COMPONENT archive
            EXCLUDE_FROM_ALL)

    # The .deb: the program and its manual page, as a plain install puts
    # them, and Debian's own documents.
    set(CPACK_GENERATOR DEB)
    set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};program;/"
                                     "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # CPack takes the host's architecture otherwise, which a cross build is
    # not. The program builds whatever the answer: a target whose Debian
    # architecture nothing names gets no .deb.
    set(deb_architecture "")
    if(CMAKE_CROSSCOMPILING)
        debian_architecture_of_target(deb_architecture)
        if(deb_architecture)
            set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_architecture})
        else()
            message(STATUS "torvikan: no .deb from this build: no Debian architecture known for "
                           "${archive_processor} (dpkg-architecture, of dpkg-dev, would name it)")
        endif()
    endif()
    if(NOT CMAKE_CROSSCOMPILING OR deb_architecture)
        include(CPack)
    endif()
endif()
