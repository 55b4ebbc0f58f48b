#!/usr/bin/env bash
# Checks a Debian package of torvikan: its control fields, a Homepage that is
# the project's home (project(HOMEPAGE_URL)) and a contact that follows from
# it (the Maintainer, the changelog's, the copyright's Upstream-Contact), an
# Architecture that matches both its file name (torvikan_VERSION_ARCH.deb)
# and the processor its program is built for, the files it installs, a
# manual page that names the repository and where to report problems, and
# lintian, where any tag fails, of any level down to pedantic and
# experimental ones: among them the program's .comment section, which
# Debian's dh_strip removes (lintian checks a package for another
# architecture as well).
#
# usage: check_deb.sh DEB
set -euo pipefail
deb=$1
fail() {
    echo "check_deb: $(basename "$deb"): $*" >&2
    exit 1
}
[[ -f $deb ]] || fail "no such file"
homepage=$(sed -n 's/^ *HOMEPAGE_URL "\(.*\)"$/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
repository=${homepage#https://github.com/}
maintainer="torvikan maintainers <${repository%%/*}@users.noreply.github.com>"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT

dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
for field in Package Version Architecture Maintainer Description Section Homepage; do
    # Read whole first: grep -q would stop early and break the pipe.
    value=$(dpkg-deb --field "$deb" "$field")
    [[ -n $value ]] || fail "no $field"
done
[[ $(dpkg-deb --field "$deb" Package) == torvikan ]] || fail "the package is not named torvikan"
[[ $(dpkg-deb --field "$deb" Section) == utils ]] || fail "not in section utils"
[[ $(dpkg-deb --field "$deb" Homepage) == "$homepage" ]] || fail "its Homepage is not $homepage"
[[ $(dpkg-deb --field "$deb" Maintainer) == "$maintainer" ]] || fail "its Maintainer is not $maintainer"

architecture=$(dpkg-deb --field "$deb" Architecture)
version=$(dpkg-deb --field "$deb" Version)
[[ $(basename "$deb") == "torvikan_${version}_${architecture}.deb" ]] ||
    fail "its name does not say version $version and architecture $architecture"
dpkg-deb --extract "$deb" "$unpacked"
program=$unpacked/usr/bin/torvikan
[[ -f $program && -x $program ]] || fail "no executable usr/bin/torvikan"
description=$(file -b "$program")
echo "usr/bin/torvikan: $description"
case $description in
*", x86-64,"*) built_for=amd64 ;;
*", ARM aarch64,"*) built_for=arm64 ;;
*) fail "usr/bin/torvikan is for no architecture this check knows" ;;
esac
[[ $architecture == "$built_for" ]] || fail "Architecture is $architecture, but usr/bin/torvikan is for $built_for"
[[ $description == *", stripped"* ]] || fail "usr/bin/torvikan is not stripped"

files=$(dpkg-deb --contents "$deb")
for file in usr/bin/torvikan usr/share/man/man1/torvikan.1.gz usr/share/doc/torvikan/copyright \
    usr/share/doc/torvikan/changelog.gz usr/share/lintian/overrides/torvikan; do
    grep -q "\./$file\$" <<<"$files" || fail "lacks $file"
done
manual=$(gzip -dc "$unpacked/usr/share/man/man1/torvikan.1.gz")
groff -man -ww -z <<<"$manual"
for address in "$homepage" "$homepage/issues"; do
    grep -qxF ".UR $address" <<<"$manual" || fail "its manual page does not give $address"
done
grep -qxF ".SH REPORTING BUGS" <<<"$manual" || fail "its manual page does not say where to report problems"
# The version in the manual page's footer and in the changelog's newest entry.
[[ $(head -n 1 <<<"$manual") == ".TH TORVIKAN 1 "*" \"torvikan $version\" "* ]] ||
    fail "its manual page is not of version $version: $(head -n 1 <<<"$manual")"
changelog=$(gzip -dc "$unpacked/usr/share/doc/torvikan/changelog.gz")
[[ $(head -n 1 <<<"$changelog") == "torvikan ($version) "* ]] ||
    fail "its changelog's newest entry is not for $version: $(head -n 1 <<<"$changelog")"
# Each entry's trailer is the Maintainer's.
trailers=$(grep '^ -- ' <<<"$changelog" | sed 's/^ -- \(.*>\)  .*/\1/' | sort -u)
[[ $trailers == "$maintainer" ]] || fail "its changelog's entries are not all by $maintainer: $trailers"
grep -qxF "Upstream-Contact: $homepage/issues" "$unpacked/usr/share/doc/torvikan/copyright" ||
    fail "its copyright's Upstream-Contact is not $homepage/issues"

# lintian warns that it runs as root; that line says nothing about the package.
echo "lintian $(lintian --version | cut -d' ' -f2):"
tags=$(lintian -EI --pedantic --fail-on none "$deb" 2> >(grep -v 'running with root privileges' >&2)) ||
    fail "lintian could not check it"
[[ -z $tags ]] || fail "lintian: ${tags//$'\n'/; }"
echo "$(basename "$deb"): ok, no lintian tag, pedantic and experimental ones included"
