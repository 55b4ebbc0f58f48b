#!/usr/bin/env bash
# Installs a configured and built Linux tree with a plain
# `cmake --install --strip`, as the README tells a user who builds from
# source and as distributions install it, into a staging folder, and checks
# it: exactly the program, the compressed manual page, the README and the
# licence where Arch and Fedora keep licences, none of the .deb's own files
# (Debian's copyright and changelog, the lintian override), the program
# stripped, and it runs and asks its first question.
#
# usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

installed=(usr/bin/torvikan usr/share/man/man1/torvikan.1.gz
           usr/share/doc/torvikan/README.md usr/share/licenses/torvikan/LICENSE)

cmake --install "$build" --prefix "$stage/usr" --strip >/dev/null
for file in "${installed[@]}"; do
    [[ -f $stage/$file ]] || { echo "not installed: $file" >&2; exit 1; }
    echo "installed: $file"
done
# The lintian override is for the .deb alone, the archive's files for the archive.
[[ ! -e $stage/usr/share/lintian ]] || { echo "a plain install holds usr/share/lintian" >&2; exit 1; }
extra=$(cd "$stage/usr" && find . -type f | sed 's|^\./|usr/|' | sort)
[[ $extra == "$(printf '%s\n' "${installed[@]}" | sort)" ]] ||
    { printf 'a plain install should hold exactly:\n%s\nnot:\n%s\n' "${installed[*]}" "$extra" >&2; exit 1; }
[[ -x $stage/usr/bin/torvikan ]] || { echo "usr/bin/torvikan is not executable" >&2; exit 1; }
[[ $(file -b "$stage/usr/bin/torvikan") == *", stripped"* ]] ||
    { echo "usr/bin/torvikan is not stripped" >&2; exit 1; }

# The installed program runs and asks its first question.
status=0
"$stage/usr/bin/torvikan" </dev/null >"$stage/output" || status=$?
[[ $status -eq 1 ]] || { echo "installed torvikan exited with $status, not 1" >&2; exit 1; }
[[ $(tail -c 4 "$stage/output") == "ID: " ]] || { echo "installed torvikan did not ask for the ID" >&2; exit 1; }
echo "plain install of $build: ok"
