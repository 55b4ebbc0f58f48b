#!/usr/bin/env bash
# Builds torvikan as a Linux distribution builds it, and checks what only
# such a build can show (the test preset's build runs the whole suite):
#   - from the source archive (packaging/source-archive), unpacked where no
#     git checkout is, with no git, valgrind, wine or qemu in PATH: the build
#     needs no history, and the tests that need those tools skip;
#   - configured as Fedora's %cmake does: CMake's default generator, no
#     build type, -DNDEBUG for Release, and Fedora's flags: link-time
#     optimisation, debug information, the fortify level through -Wp, and
#     libstdc++'s assertions, which the test preset's build has none of;
#   - the distribution's flags arrive alone: every compile and link has
#     them and adds none of the project's own (check_build_flags.py), and
#     the program needs shared libraries;
#   - the tests are on with no switch, and run with no network (in a
#     network namespace of its own, where unshare can make one): those
#     these flags, this generator or the archive's tree can break: the unit
#     tests, the scratch level's build, the docs and portability checks,
#     and the memcheck test, which CTest must report as skipped;
#   - Fedora's debugedit finds the program's sources in its debug
#     information, as its -debugsource package needs;
#   - `cmake --install` puts the program, its manual page, the README and
#     the licence in place (check_install.sh);
#   - -DBUILD_TESTING=OFF (Homebrew's, Debian's nocheck) configures with no
#     warning and needs no GoogleTest; a plain configure with no GoogleTest
#     builds the program, with one warning that says what to install, and
#     is quiet when configured again; the tests asked for with no
#     GoogleTest, in a new build or that one, stop configuring with one
#     message that says what to do.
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
tar -C "$work" -xzf "$archive"
echo "unpacked $top.tar.gz into $tree"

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
# Fedora's %optflags for x86-64, without Red Hat's -specs= files, which
# exist only there, and its LDFLAGS.
export CXXFLAGS="-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall \
-Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS \
-fstack-protector-strong -m64 -march=x86-64 -mtune=generic -fasynchronous-unwind-tables \
-fstack-clash-protection -fcf-protection -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer"
export LDFLAGS="-Wl,-z,relro -Wl,--as-needed -Wl,-z,now -Wl,--build-id=sha1"
echo "CXXFLAGS=$CXXFLAGS"
echo "LDFLAGS=$LDFLAGS"
configure() {
    nice -n 10 cmake -S . -B "$1" -DCMAKE_INSTALL_PREFIX=/usr "${@:2}" >"$1-configure.log" 2>&1
}
configure build -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -DBUILD_SHARED_LIBS=ON ||
    { cat build-configure.log; fail "cmake could not configure the tree"; }
echo "configured ($SECONDS s)"
grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' build/CMakeCache.txt || fail "the default generator is not make"
nice -n 10 cmake --build build --verbose --parallel "$jobs" >build.log || { tail -50 build.log; fail "the build failed"; }
echo "built ($SECONDS s)"
python3 tests/packaging/check_build_flags.py build build.log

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
"${offline[@]}" ctest --test-dir build --parallel "$jobs" --output-on-failure --timeout 300 --no-tests=error \
    -R '^(unit\.|levels\.|docs\.|portability\.|e2e\.test_memcheck\.)' | tee ctest.log
grep -Eq '^[[:space:]]*[0-9]+ - e2e\.test_memcheck\..* \(Skipped\)$' ctest.log ||
    fail "CTest does not report the memcheck test, with no valgrind in PATH, as skipped"
echo "skipped:"
grep -h " \.\.\. skipped ['\"]" build/Testing/Temporary/LastTest.log | sort -u || echo "  none"
echo "tested ($SECONDS s)"

# find-debuginfo's first step: debugedit, from the folder the archive was
# unpacked in, lists the sources that the debug information names.
cp build/torvikan "$work/debug-copy"
debugedit -b "$work" -d /usr/src/debug -l "$work/sources.list" "$work/debug-copy"
sources=$(tr '\0' '\n' <"$work/sources.list" | grep "^$top/src/.*\.cpp$" | sort -u | wc -l)
grep -qz "^$top/src/main\.cpp$" "$work/sources.list" ||
    fail "debugedit finds no $top/src/main.cpp in build/torvikan's debug information"
echo "debugedit lists $sources of the program's sources for /usr/src/debug, $top/src/main.cpp among them"

bash tests/packaging/check_install.sh build

# The switches a packager gives: no tests, with no GoogleTest needed and no
# warning; no switch and no GoogleTest, the program alone with one warning;
# the tests asked for where GoogleTest is missing, stopped with one message.
configure no-tests -DBUILD_TESTING=OFF || { cat no-tests-configure.log; fail "-DBUILD_TESTING=OFF does not configure"; }
if grep -q 'CMake Warning' no-tests-configure.log || grep -q '^GTEST_' no-tests/CMakeCache.txt; then
    cat no-tests-configure.log
    fail "-DBUILD_TESTING=OFF warns, or looks for GoogleTest"
fi
no_gtest=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
configure no-gtest "$no_gtest" || { cat no-gtest-configure.log; fail "with no GoogleTest, a plain configure stops"; }
if [[ $(grep -c 'CMake Warning' no-gtest-configure.log) != 1 ]] || ! grep -q 'libgtest-dev' no-gtest-configure.log ||
    ! grep -q -- '-DTORVIKAN_GTEST_SOURCE_DIR=' no-gtest-configure.log; then
    cat no-gtest-configure.log
    fail "with no GoogleTest, a plain configure does not warn once, naming libgtest-dev and" \
        "-DTORVIKAN_GTEST_SOURCE_DIR"
fi
echo "with no GoogleTest, a plain configure warns:"
sed -n '/CMake Warning/,/^$/p' no-gtest-configure.log
nice -n 10 cmake --build no-gtest --parallel "$jobs" >no-gtest-build.log 2>&1 ||
    { tail -50 no-gtest-build.log; fail "with no GoogleTest, the plain build failed"; }
[[ -x no-gtest/torvikan ]] || fail "with no GoogleTest, the plain build made no no-gtest/torvikan"
configure no-gtest || { cat no-gtest-configure.log; fail "with no GoogleTest, a plain configure again stops"; }
! grep -q 'CMake Warning' no-gtest-configure.log || { cat no-gtest-configure.log; fail "a plain configure again warns"; }
echo "it builds no-gtest/torvikan, and configures again with no warning"
for folder in tests-asked no-gtest; do
    ! configure "$folder" -DBUILD_TESTING=ON "$no_gtest" ||
        fail "$folder: configured with the tests asked for and no GoogleTest"
    log=$folder-configure.log
    if [[ $(grep -c 'CMake Error' "$log") != 1 ]] || ! grep -q 'libgtest-dev' "$log" ||
        ! grep -q -- '-DBUILD_TESTING=OFF' "$log"; then
        cat "$log"
        fail "$folder: the tests asked for with no GoogleTest do not stop with one message naming" \
            "libgtest-dev and -DBUILD_TESTING=OFF"
    fi
done
echo "-DBUILD_TESTING=OFF configures with no warning and no GoogleTest; -DBUILD_TESTING=ON with no GoogleTest," \
    "in a new build and in the plain one, stops with:"
sed -n '/CMake Error/,/^$/p' tests-asked-configure.log
echo "distro build checked ($SECONDS s)"
