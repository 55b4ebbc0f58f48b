#!/usr/bin/env bash
# Installs a configured and built tree into a staging folder and checks the
# files, then makes the .tar.gz and .deb packages, lists what they hold and
# has lintian check the .deb: any error or warning fails. Given a folder of
# packages, as packaging/dist writes into dist/, it checks those in place of
# making them with cpack.
#
# usage: check_packages.sh BUILD_DIR [PACKAGES_DIR]
set -euo pipefail
build=$1
packages=${2:-}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

installed=(usr/bin/torvikan usr/share/man/man1/torvikan.1.gz
           usr/share/doc/torvikan/copyright usr/share/doc/torvikan/changelog.gz)

cmake --install "$build" --prefix "$stage/usr" --strip >/dev/null
for file in "${installed[@]}"; do
    [[ -f $stage/$file ]] || { echo "not installed: $file" >&2; exit 1; }
    echo "installed: $file"
done
# The lintian override is for the .deb alone.
[[ ! -e $stage/usr/share/lintian ]] || { echo "a plain install holds usr/share/lintian" >&2; exit 1; }
[[ -x $stage/usr/bin/torvikan ]] || { echo "usr/bin/torvikan is not executable" >&2; exit 1; }
[[ $(file -b "$stage/usr/bin/torvikan") == *", stripped"* ]] ||
    { echo "usr/bin/torvikan is not stripped" >&2; exit 1; }

# The installed program runs and asks its first question.
status=0
"$stage/usr/bin/torvikan" </dev/null >"$stage/output" || status=$?
[[ $status -eq 1 ]] || { echo "installed torvikan exited with $status, not 1" >&2; exit 1; }
[[ $(tail -c 4 "$stage/output") == "ID: " ]] || { echo "installed torvikan did not ask for the ID" >&2; exit 1; }

gzip -dc "$stage/usr/share/man/man1/torvikan.1.gz" | groff -man -ww -z

if [[ -z $packages ]]; then
    packages=$stage/packages
    (cd "$build" && cpack -B "$packages" >/dev/null)
fi
deb=$(echo "$packages"/*.deb)
tgz=$(echo "$packages"/*.tar.gz)
[[ -f $deb && -f $tgz ]] || { echo "no .deb and .tar.gz in $packages" >&2; exit 1; }
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
for field in Package Version Maintainer Description Section; do
    dpkg-deb --field "$deb" "$field" | grep -q . || { echo "the .deb has no $field" >&2; exit 1; }
done
[[ $(dpkg-deb --field "$deb" Section) == utils ]] || { echo "the .deb is not in section utils" >&2; exit 1; }
# Listed whole first: grep -q would stop reading early and break the pipe.
deb_files=$(dpkg-deb --contents "$deb")
tgz_files=$(tar -tzf "$tgz")
echo "$tgz_files"
for file in "${installed[@]}"; do
    grep -q "\./$file\$" <<<"$deb_files" || { echo "the .deb lacks $file" >&2; exit 1; }
    grep -q "/${file#usr/}\$" <<<"$tgz_files" || { echo "the .tar.gz lacks $file" >&2; exit 1; }
done
grep -q '\./usr/share/lintian/overrides/torvikan$' <<<"$deb_files" ||
    { echo "the .deb lacks its lintian override" >&2; exit 1; }
! grep -q /lintian/ <<<"$tgz_files" || { echo "the .tar.gz holds the lintian override" >&2; exit 1; }

# lintian warns that it runs as root; that line says nothing about the package.
echo "lintian $(lintian --version | cut -d' ' -f2):"
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian: no error or warning"
echo "packages: ok"
