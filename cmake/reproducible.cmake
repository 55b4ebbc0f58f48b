# Release builds, which the downloads are made of, record the source and build
# folders under fixed names (in __FILE__ and in any debug information), so the
# program comes out the same bytes wherever the tree is checked out and built.
# Other builds keep the full paths, for the debugger. The later option wins
# when both match, as when the build folder is inside the source folder.
set(release_configs "$<CONFIG:Release,MinSizeRel>")
add_compile_options("$<${release_configs}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
                    "$<${release_configs}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
