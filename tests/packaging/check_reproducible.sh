#!/usr/bin/env bash
# Makes the downloads twice with packaging/dist and compares them byte for
# byte: first in this tree, then in a copy of it in another folder (on
# /dev/shm when it can, whose folders list their files in another order),
# later, under another umask, time zone and locale. Both runs must give the same
# downloads, SHA256SUMS and unstripped programs in build/dist/; diffoscope
# shows anything that differs, and the check fails.
#
# usage: check_reproducible.sh
set -euo pipefail
source_dir=$(cd -P "$(dirname "$0")/../.." && pwd)
cd "$source_dir"
parent=${TMPDIR:-/tmp}
[[ -d /dev/shm && -w /dev/shm ]] && parent=/dev/shm
work=$(mktemp -d -p "$parent")
trap 'jobs -p | xargs -r kill 2>/dev/null; rm -rf "$work"' EXIT
copy=$work/copy
# Both runs take the last commit's time. The first finds it through git, as
# a release does; the copy is not a git checkout, so it is told, and its
# source archive is made from this checkout's history (GIT_DIR).
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
git_dir=$(git rev-parse --absolute-git-dir)

# The copy first: the first run makes dist/ and build/dist/ in this tree,
# which tar would see change as it read it.
mkdir "$copy"
tar -C "$source_dir" --exclude=./.git --exclude=./build --exclude=./dist -cf - . | tar -C "$copy" -xf -

# The two runs go side by side, to halve the time; the second starts later
# all the same.
echo "first run: $source_dir, umask 0022, TZ=UTC, LC_ALL=C.UTF-8"
(umask 0022 && TZ=UTC LC_ALL=C.UTF-8 packaging/dist >"$work/first.log" 2>&1) &
first=$!
sleep 1
find "$copy" -exec touch {} +
# A locale that sorts and words things unlike C: German, compiled here.
other_locale=(LC_ALL=C)
mkdir "$work/locale"
if localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" 2>/dev/null; then
    other_locale=(LOCPATH="$work/locale" LC_ALL=de_DE.UTF-8)
fi
echo "second run: $copy, umask 0002, TZ=Pacific/Kiritimati, ${other_locale[*]}"
(cd "$copy" && umask 0002 &&
    env SOURCE_DATE_EPOCH="$epoch" GIT_DIR="$git_dir" TZ=Pacific/Kiritimati "${other_locale[@]}" \
        packaging/dist >"$work/second.log" 2>&1) &
second=$!
wait "$first" || { cat "$work/first.log"; wait "$second" || true; exit 1; }
wait "$second" || { cat "$work/second.log"; exit 1; }

mapfile -t downloads < <(awk '{ print "dist/" $2 }' dist/SHA256SUMS)
# A file in dist/ that SHA256SUMS leaves out fails: every download is compared.
mapfile -t present < <(find dist -mindepth 1 -maxdepth 1 ! -name SHA256SUMS)
[[ ${#present[@]} -eq ${#downloads[@]} ]] ||
    { echo "dist/ holds ${present[*]}; SHA256SUMS lists ${#downloads[@]}" >&2; exit 1; }
unstripped=(build/dist/x86_64-linux/torvikan build/dist/aarch64-linux/torvikan build/dist/x86_64-windows/torvikan.exe)
compared=("${downloads[@]}" dist/SHA256SUMS "${unstripped[@]}")
differ=0
for file in "${compared[@]}"; do
    if cmp -s "$file" "$copy/$file"; then
        echo "identical: $file"
    else
        echo "DIFFERENT: $file"
        diffoscope --text - --text-color never --max-text-report-size 200000 "$file" "$copy/$file" || true
        differ=1
    fi
done
(cd dist && sha256sum --quiet -c SHA256SUMS)
(cd "$copy/dist" && sha256sum --quiet -c SHA256SUMS)
((!differ)) || { echo "the two runs made different files" >&2; exit 1; }
echo "reproducible: ${#compared[@]} files the same in both runs"
