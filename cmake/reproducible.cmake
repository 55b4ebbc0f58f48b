# Builds made to be shipped record the source and build folders under fixed
# names (in __FILE__ and in any debug information, and so in the Build ID),
# so the program comes out the same bytes wherever the tree is checked out
# and built: Release and MinSizeRel, which the downloads are made of, and
# None (or no build type), with which distributions build, their own flags
# alone. Debug and RelWithDebInfo are a developer's builds: they keep the
# full paths, so that a debugger finds the sources with no help.
set(shipped_configs "$<NOT:$<CONFIG:Debug,RelWithDebInfo>>")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    # A distribution whose flags map the folders itself (Debian's map its
    # package's folder to ".", Arch's debug packages theirs to
    # /usr/src/debug/NAME) keeps its own names: ours would come later on the
    # command line and win.
    if(NOT CMAKE_CXX_FLAGS MATCHES "-f(file|debug)-prefix-map=")
        # The later option wins when both match, as when the build folder is
        # inside the source folder. The link gets them too: with link-time
        # optimisation it compiles again, in the folder it links in.
        set(prefix_maps "$<${shipped_configs}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                        "$<${shipped_configs}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
        add_compile_options(${prefix_maps})
        add_link_options(${prefix_maps})
    endif()
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC" AND MSVC_VERSION GREATER_EQUAL 1930)
    # cl (Visual Studio 2022 on) has its own prefix map, and /Brepro keeps
    # the link's time out of the PE header. An older cl would only warn that
    # it ignores them, so it gets neither.
    file(TO_NATIVE_PATH "${PROJECT_SOURCE_DIR}" native_source_dir)
    file(TO_NATIVE_PATH "${PROJECT_BINARY_DIR}" native_binary_dir)
    add_compile_options("$<${shipped_configs}:/pathmap:${native_source_dir}=.>"
                        "$<${shipped_configs}:/pathmap:${native_binary_dir}=build>")
    add_link_options("$<${shipped_configs}:/Brepro>")
endif()
