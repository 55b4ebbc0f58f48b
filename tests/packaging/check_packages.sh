#!/usr/bin/env bash
# Installs a configured and built tree into a staging folder and checks the
# files, then makes the .tar.gz and .deb packages and lists what they hold.
#
# usage: check_packages.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/usr" >/dev/null
for file in usr/bin/torvikan usr/share/man/man1/torvikan.1; do
    [[ -f $stage/$file ]] || { echo "not installed: $file" >&2; exit 1; }
    echo "installed: $file"
done
[[ -x $stage/usr/bin/torvikan ]] || { echo "usr/bin/torvikan is not executable" >&2; exit 1; }

# The installed program runs and asks its first question.
status=0
"$stage/usr/bin/torvikan" </dev/null >"$stage/output" || status=$?
[[ $status -eq 1 ]] || { echo "installed torvikan exited with $status, not 1" >&2; exit 1; }
[[ $(tail -c 4 "$stage/output") == "ID: " ]] || { echo "installed torvikan did not ask for the ID" >&2; exit 1; }

groff -man -ww -z "$stage/usr/share/man/man1/torvikan.1"

(cd "$build" && cpack -B "$stage/packages" >/dev/null)
deb=$(echo "$stage"/packages/*.deb)
tgz=$(echo "$stage"/packages/*.tar.gz)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
for field in Package Version Maintainer Description Section; do
    dpkg-deb --field "$deb" "$field" | grep -q . || { echo "the .deb has no $field" >&2; exit 1; }
done
[[ $(dpkg-deb --field "$deb" Section) == utils ]] || { echo "the .deb is not in section utils" >&2; exit 1; }
# Listed whole first: grep -q would stop reading early and break the pipe.
deb_files=$(dpkg-deb --contents "$deb")
grep -q '\./usr/bin/torvikan$' <<<"$deb_files"
grep -q '\./usr/share/man/man1/torvikan\.1$' <<<"$deb_files"
tgz_files=$(tar -tzf "$tgz")
echo "$tgz_files"
grep -q '/bin/torvikan$' <<<"$tgz_files"
grep -q '/share/man/man1/torvikan\.1$' <<<"$tgz_files"
echo "packages: ok"
