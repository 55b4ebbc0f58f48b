#!/usr/bin/env bash
# Builds torvikan as a Linux distribution builds it, and checks what only
# such a build can show (the test preset's build runs the whole suite):
#   - from the source archive (packaging/source-archive), unpacked where no
#     git checkout is, with no git, valgrind, wine or qemu in PATH: the build
#     needs no history, and the tests that need those tools skip;
#   - with CMake's default generator, CMAKE_BUILD_TYPE=None and Fedora's
#     flags (distribution_flags.sh): link-time optimisation, debug
#     information, the fortify level through -Wp, and libstdc++'s
#     assertions, which the test preset's build has none of;
#   - every compile and link keeps those flags (check_build_flags.py) and the
#     program needs shared libraries;
#   - with no network (in a network namespace of its own, where unshare can
#     make one), the tests these flags and this generator can break: the
#     unit tests, hardening, the scratch level's build, the docs and
#     portability checks, and the memcheck test, which CTest must report as
#     skipped;
#   - `cmake --install` puts the program, its manual page, the README and
#     the licence in place (check_install.sh);
#   - the program built again from another unpacked copy in another folder
#     comes out the same bytes, debug information and Build ID included.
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
jobs=$(nproc)

archive=$("$source_dir/packaging/source-archive" "$work")
top=$(basename "$archive" .tar.gz)
tree=$work/$top
again=$work/unpacked-again/elsewhere/$top
mkdir -p "$(dirname "$again")"
tar -C "$work" -xzf "$archive"
tar -C "$(dirname "$again")" -xzf "$archive"
echo "unpacked $top.tar.gz into $tree and $again"

# PATH becomes one folder of links to every program it held, but these;
# the first of a name wins, as in PATH. One ln makes them all.
tools=$work/tools
mkdir "$tools"
IFS=: read -ra path_dirs <<<"$PATH"
declare -A linked=()
programs=()
for dir in "${path_dirs[@]}"; do
    for program in "$dir"/*; do
        name=${program##*/}
        case $name in
        git | git-* | valgrind* | wine* | qemu-*) continue ;;
        esac
        if [[ -x $program && -z ${linked[$name]:-} ]]; then
            linked[$name]=1
            programs+=("$program")
        fi
    done
done
ln -s -t "$tools" -- "${programs[@]}"
export PATH=$tools
for hidden in git valgrind wine qemu-aarch64; do
    ! command -v "$hidden" >/dev/null || fail "$hidden is still in PATH"
done

cd "$tree"
# shellcheck source-path=SCRIPTDIR source=distribution_flags.sh
source tests/packaging/distribution_flags.sh
export CXXFLAGS=$fedora_cxxflags LDFLAGS=$fedora_ldflags
echo "CXXFLAGS=$CXXFLAGS"
echo "LDFLAGS=$LDFLAGS"
configure() {
    nice -n 10 cmake -S "$1" -B "$1/build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr "${@:2}" \
        >"$1/configure.log" || { cat "$1/configure.log"; fail "cmake could not configure $1"; }
}
configure . -DTORVIKAN_BUILD_TESTS=ON
echo "configured ($SECONDS s)"
grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' build/CMakeCache.txt || fail "the default generator is not make"
nice -n 10 cmake --build build --verbose --parallel "$jobs" >build.log || { tail -50 build.log; fail "the build failed"; }
echo "built ($SECONDS s)"
python3 tests/packaging/check_build_flags.py build build.log

libraries=$(readelf -d build/torvikan | grep -c '(NEEDED)' || true)
((libraries > 0)) || fail "build/torvikan needs no shared library: it is linked statically"
echo "build/torvikan is linked dynamically: it needs $libraries shared libraries"

# The program again, elsewhere, while the tests run.
(configure "$again" && nice -n 10 cmake --build "$again/build" --target torvikan --parallel "$jobs" \
    >"$again/build.log") &
second_build=$!

offline=()
if unshare -n true 2>/dev/null; then
    offline=(unshare -n)
    echo "the tests run with no network (unshare -n)"
else
    echo "unshare -n is not allowed here: the tests run with the machine's network"
fi
# A distribution's build does not ask for valgrind, which it may not have.
unset TORVIKAN_REQUIRE_VALGRIND
"${offline[@]}" ctest --test-dir build --parallel "$jobs" --output-on-failure --timeout 300 \
    -R '^(unit\.|hardening|levels\.|docs\.|portability\.|e2e\.test_memcheck\.)' | tee ctest.log
grep -Eq '^[[:space:]]*[0-9]+ - e2e\.test_memcheck\..* \(Skipped\)$' ctest.log ||
    fail "CTest does not report the memcheck test, with no valgrind in PATH, as skipped"
echo "skipped:"
grep -h " \.\.\. skipped ['\"]" build/Testing/Temporary/LastTest.log | sort -u || echo "  none"

echo "tested ($SECONDS s)"
bash tests/packaging/check_install.sh build

wait "$second_build" || { tail -50 "$again/build.log"; fail "the second build failed"; }
cmp build/torvikan "$again/build/torvikan" ||
    fail "build/torvikan differs when built in $again: the build's folders reach the program"
echo "build/torvikan is the same bytes when built in $again/build ($SECONDS s)"
