#!/usr/bin/env bash
# Checks the Windows zip that `cpack -G ZIP` made in a Windows build folder,
# or the one given: one folder named for the version and target that holds a
# stripped 64-bit torvikan.exe, the README and the licence
# (check_archive.py).
#
# usage: check_windows_zip.sh BUILD_DIR [ZIP]
set -euo pipefail
build=$1
name=$(sed -n 's/^TORVIKAN_ARCHIVE_NAME:STRING=//p' "$build/CMakeCache.txt")
zip=${2:-$build/$name.zip}
[[ -f $zip ]] || { echo "no $zip: run cpack -G ZIP in $build" >&2; exit 1; }
python3 "$(dirname "$0")/check_archive.py" "$zip"
