#!/usr/bin/env bash
# Builds torvikan as a Linux distribution builds it, and runs its tests:
#   - from the source archive (packaging/source-archive), unpacked where no
#     git checkout is, with no git, valgrind, wine or qemu in PATH: the build
#     needs no history, and the tests that need those tools skip;
#   - configured with CMAKE_BUILD_TYPE=None and the flags dpkg-buildflags
#     gives, CPPFLAGS added to CXXFLAGS as Debian's CMake builds do (CMake
#     reads no CPPFLAGS), linked dynamically, with the tests;
#   - every compile and link keeps those flags (check_build_flags.py) and the
#     program needs shared libraries;
#   - every test passes with no network (in a network namespace of its own,
#     where unshare can make one), and the skipped ones say why;
#   - `cmake --install` puts the program and its manual page in place.
#
# usage: tests/packaging/check_distro_build.sh
set -euo pipefail
source_dir=$(cd -P "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check_distro_build: $*" >&2
    exit 1
}

archive=$("$source_dir/packaging/source-archive" "$work")
tar -C "$work" -xzf "$archive"
tree=$work/$(basename "$archive" .tar.gz)
echo "unpacked $(basename "$archive") into $tree"

# PATH becomes one folder of links to every program it held, but these.
tools=$work/tools
mkdir "$tools"
IFS=: read -ra path_dirs <<<"$PATH"
for dir in "${path_dirs[@]}"; do
    for program in "$dir"/*; do
        name=${program##*/}
        case $name in
        git | git-* | valgrind* | wine* | qemu-*) continue ;;
        esac
        if [[ -x $program && ! -e $tools/$name ]]; then
            ln -s "$program" "$tools/$name"
        fi
    done
done
export PATH=$tools
for hidden in git valgrind wine qemu-aarch64; do
    ! command -v "$hidden" >/dev/null || fail "$hidden is still in PATH"
done

cd "$tree"
eval "$(dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS ${CPPFLAGS?dpkg-buildflags gave no CPPFLAGS}"
echo "CXXFLAGS=$CXXFLAGS"
echo "LDFLAGS=$LDFLAGS"
nice -n 10 cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DTORVIKAN_BUILD_TESTS=ON >build.log || { cat build.log; fail "cmake could not configure the build"; }
python3 tests/packaging/check_build_flags.py build
nice -n 10 cmake --build build

libraries=$(readelf -d build/torvikan | grep -c '(NEEDED)' || true)
((libraries > 0)) || fail "build/torvikan needs no shared library: it is linked statically"
echo "build/torvikan is linked dynamically: it needs $libraries shared libraries"

offline=()
if unshare -n true 2>/dev/null; then
    offline=(unshare -n)
    echo "the tests run with no network (unshare -n)"
else
    echo "unshare -n is not allowed here: the tests run with the machine's network"
fi
# A distribution's build does not ask for valgrind, which it may not have.
unset TORVIKAN_REQUIRE_VALGRIND
"${offline[@]}" ctest --test-dir build --parallel 16 --output-on-failure --timeout 300
echo "skipped:"
grep -h " \.\.\. skipped ['\"]" build/Testing/Temporary/LastTest.log | sort -u || echo "  none"

bash tests/packaging/check_install.sh build
