#!/usr/bin/env bash
# Checks a plain install of a configured and built Linux tree
# (check_install.sh), then makes its .deb and .tar.gz with cpack and checks
# them (check_deb.sh, lintian included, and check_archive.py).
#
# usage: check_packages.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(dirname "$0")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

bash "$here/check_install.sh" "$build"
(cd "$build" && cpack -B "$stage/packages" >/dev/null)
debs=("$stage"/packages/*.deb)
archives=("$stage"/packages/*.tar.gz)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} && ${#archives[@]} -eq 1 && -f ${archives[0]} ]] ||
    { echo "cpack made no .deb and .tar.gz, or more than one" >&2; exit 1; }
bash "$here/check_deb.sh" "${debs[0]}"
python3 "$here/check_archive.py" "${archives[0]}"
echo "packages: ok"
