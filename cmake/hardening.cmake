# The hardened build: position-independent executable, full RELRO, stack
# protector, fortified libc calls and a non-executable stack. On by default;
# sanitizer builds leave it out, since the sanitizers bring their own checks.
# (The Windows linker's defaults already give ASLR and DEP, and Apple's linker
# makes every executable a PIE with a non-executable stack.)
option(TORVIKAN_HARDEN "Build with the usual exploit mitigations" ON)

set(TORVIKAN_HARDENED OFF)
if(TORVIKAN_HARDEN AND NOT TORVIKAN_SANITIZE AND NOT WIN32)
    set(TORVIKAN_HARDENED ON)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)

    # A distribution's build flags (CXXFLAGS; Debian's CMake builds add its
    # CPPFLAGS there) may choose the stack protector and the fortify level
    # themselves. Where they do, theirs stand: ours come later on the command
    # line and would win.
    if(NOT CMAKE_CXX_FLAGS MATCHES "-f(no-)?stack-protector")
        add_compile_options(-fstack-protector-strong)
    endif()
    if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
        include(CheckCXXSourceCompiles)
        set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=3 -Werror")
        check_cxx_source_compiles("#include <cstring>\nint main() {}" TORVIKAN_HAS_FORTIFY_3)
        unset(CMAKE_REQUIRED_FLAGS)
        if(TORVIKAN_HAS_FORTIFY_3)
            set(fortify_level 3)
        else()
            set(fortify_level 2)
        endif()
        # glibc fortifies only optimised code and warns otherwise.
        add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify_level}>")
    endif()
    # GNU ld's and lld's words for ELF; Apple's linker rejects them.
    if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        add_link_options(-Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
    endif()

    # The binary keeps no trace of _FORTIFY_SOURCE, so tests/hardening reads
    # the program's compile flags from this file beside it: one line per
    # target, its name and then its flags in command-line order.
    set(config_flags "")
    foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
        string(TOUPPER "${config}" config_upper)
        string(REPLACE "," "$<COMMA>" flags "${CMAKE_CXX_FLAGS_${config_upper}}")
        string(APPEND config_flags "$<$<CONFIG:${config}>:${flags}>")
    endforeach()
    set(lines "")
    foreach(target IN ITEMS torvikan_core torvikan_platform torvikan_program torvikan)
        string(APPEND lines "${target} ${CMAKE_CXX_FLAGS} ${config_flags} "
                            "$<JOIN:$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>, >\n")
    endforeach()
    # Written for C++ alone: another language in the build (GoogleTest built
    # from its sources brings C) would see other flags.
    file(GENERATE OUTPUT $<TARGET_FILE_DIR:torvikan>/torvikan-compile-flags.txt CONTENT "${lines}"
         CONDITION $<COMPILE_LANGUAGE:CXX>)
endif()

# Links `target` statically, so that it starts without the dynamic loader and
# the C++ runtime's shared libraries, which cost more than the rest of its
# start-up together. A static PIE keeps address-space layout randomisation,
# but not every glibc port ships its start file (rcrt1.o: s390x and powerpc64
# lack it), so a link test picks the first that this toolchain links: a
# static PIE, a static executable, or else an ordinary one. Apple's linker
# cannot link statically and not every BSD ships static libraries for
# everything, so there it stays an ordinary executable.
function(torvikan_link_statically target)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        message(STATUS "${target}: linked dynamically: a static link works on Linux only")
        return()
    endif()
    include(CheckCXXSourceCompiles)
    set(program "#include <string>\nint main(int argc, char**) { return static_cast<int>(std::string(argc, 'x').size()); }")
    if(CMAKE_POSITION_INDEPENDENT_CODE)
        set(CMAKE_REQUIRED_FLAGS -fPIE)
        set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
        check_cxx_source_compiles("${program}" TORVIKAN_LINKS_STATIC_PIE)
        if(TORVIKAN_LINKS_STATIC_PIE)
            message(STATUS "${target}: linked statically, as a static PIE")
            set(CMAKE_CXX_LINK_OPTIONS_PIE -static-pie PARENT_SCOPE)  # in place of -pie, for this folder
            return()
        endif()
    endif()
    set(CMAKE_REQUIRED_LINK_OPTIONS -static)
    check_cxx_source_compiles("${program}" TORVIKAN_LINKS_STATIC)
    if(TORVIKAN_LINKS_STATIC)
        if(CMAKE_POSITION_INDEPENDENT_CODE)
            message(STATUS "${target}: linked statically, not as a PIE: this toolchain cannot link a static PIE")
        else()
            message(STATUS "${target}: linked statically")
        endif()
        set(CMAKE_CXX_LINK_OPTIONS_PIE "" PARENT_SCOPE)  # -pie and -static do not go together
        target_link_options(${target} PRIVATE -static)
    else()
        message(STATUS "${target}: linked dynamically: this toolchain cannot link statically")
    endif()
endfunction()
