#!/usr/bin/env bash
# Checks every download that packaging/dist made, the files that ship: the
# Linux packages (lintian included), the Windows zip and torvikan.exe's
# version resource.
#   usage: tests/packaging/check_downloads.sh [DIST]   (default: dist)
set -euo pipefail
cd "$(dirname "$0")/../.."
dist=${1:-dist}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/dist/linux/CMakeCache.txt)
bash tests/packaging/check_packages.sh build/dist/linux "$dist"
bash tests/packaging/check_windows_zip.sh build/dist/windows "$dist/torvikan-$version-win64.zip"
# Debian's python3-pefile imports under the system's interpreter.
/usr/bin/python3 tests/packaging/check_windows_version.py "$dist/torvikan.exe" "$version"
