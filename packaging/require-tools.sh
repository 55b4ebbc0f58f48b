# Sourced by packaging/dist and tests/packaging/check_downloads.sh, which
# define fail.
#
# require_tools TOOL:PACKAGE...: unless every TOOL is a command here, fails
# with one line that names each missing one and its Debian package.
require_tools() {
    local missing_tools=() missing_packages=() tool_and_package
    for tool_and_package in "$@"; do
        if ! command -v "${tool_and_package%%:*}" >/dev/null; then
            missing_tools+=("${tool_and_package%%:*}")
            missing_packages+=("${tool_and_package#*:}")
        fi
    done
    ((${#missing_tools[@]} == 0)) ||
        fail "missing ${missing_tools[*]}: install the Debian packages ${missing_packages[*]}"
}
