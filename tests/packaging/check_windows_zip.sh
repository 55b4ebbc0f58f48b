#!/usr/bin/env bash
# Lists the Windows zip that `cpack -G ZIP` made in a Windows build folder, or
# the one given, and checks that it holds a stripped torvikan.exe, the README
# and the licence.
#
# usage: check_windows_zip.sh BUILD_DIR [ZIP]
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=torvikan-$version-win64
zip=${2:-$build/$name.zip}
[[ -f $zip ]] || { echo "no $zip: run cpack -G ZIP in $build" >&2; exit 1; }

python3 -m zipfile -l "$zip"
expected=$(printf '%s\n' "$name/LICENSE" "$name/README.md" "$name/torvikan.exe")
found=$(python3 -m zipfile -l "$zip" | awk 'NR > 1 { print $1 }' | sort)
[[ $found == "$expected" ]] || { printf 'the zip should hold exactly:\n%s\n' "$expected" >&2; exit 1; }

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
python3 -m zipfile -e "$zip" "$unpacked"
cmp "$unpacked/$name/LICENSE" "$source_dir/LICENSE"
cmp "$unpacked/$name/README.md" "$source_dir/README.md"
description=$(file -b "$unpacked/$name/torvikan.exe")
echo "torvikan.exe in the zip: $description"
[[ $description == "PE32+ executable (console) x86-64 (stripped to external PDB)"* ]] ||
    { echo "torvikan.exe in the zip is not a stripped 64-bit console program" >&2; exit 1; }
echo "Windows zip: ok"
