# Release builds, which the downloads are made of, record the source and build
# folders under fixed names (in __FILE__ and in any debug information), so the
# program comes out the same bytes wherever the tree is checked out and built.
# Other builds keep the full paths, for the debugger.
set(release_configs "$<CONFIG:Release,MinSizeRel>")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
    # The later option wins when both match, as when the build folder is
    # inside the source folder.
    add_compile_options("$<${release_configs}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                        "$<${release_configs}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC" AND MSVC_VERSION GREATER_EQUAL 1930)
    # cl (Visual Studio 2022 on) has its own prefix map, and /Brepro keeps
    # the link's time out of the PE header. An older cl would only warn that
    # it ignores them, so it gets neither.
    file(TO_NATIVE_PATH "${PROJECT_SOURCE_DIR}" native_source_dir)
    file(TO_NATIVE_PATH "${PROJECT_BINARY_DIR}" native_binary_dir)
    add_compile_options("$<${release_configs}:/pathmap:${native_source_dir}=.>"
                        "$<${release_configs}:/pathmap:${native_binary_dir}=build>")
    add_link_options("$<${release_configs}:/Brepro>")
endif()
