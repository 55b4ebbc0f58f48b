#!/usr/bin/env bash
# Runs torvikan.exe in wine's console, each test on a tmux pane of its own
# that it reads as a person would, side by side, and closes with a
# "wine console: N passed, N failed, N skipped" line.
#   usage: tests/e2e/run_wine_console.sh path/to/torvikan.exe [TEST...]
# TEST names a test as unittest does (test_console.Console.test_...); with
# none, every test runs. The wine prefix is build/wine-console/prefix unless
# WINEPREFIX names another: one of its own, since making it and ending its
# wine server at the end would end the windows-test build's tests, which may
# run beside these.
set -euo pipefail
exe=$(realpath "$1")
shift
cd "$(dirname "$0")"
helpers=$(realpath ../..)/build/wine-console
export WINEPREFIX=${WINEPREFIX:-$helpers/prefix}
source ./wine_prefix.sh

# What the tests run beside torvikan.exe: a small program that prints the
# console's code pages, and one that starts torvikan.exe with the standard
# handles a test names.
mkdir -p "$helpers"
for helper in code_pages launcher; do
    x86_64-w64-mingw32-g++ -std=c++20 -O2 -static -Wall -Wextra -Wpedantic -Werror \
        -o "$helpers/$helper.exe" "wine_console/$helper.cpp"
done

export TORVIKAN_BINARY=$exe TORVIKAN_CODE_PAGES=$helpers/code_pages.exe TORVIKAN_LAUNCHER_EXE=$helpers/launcher.exe
# One tmux server for the run, on a socket of its own; ended at the end with
# the prefix's wine server, whatever happened.
export TORVIKAN_TMUX_SOCKET=torvikan-wintests-$$
end_tmux() {
    tmux -L "$TORVIKAN_TMUX_SOCKET" kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$TORVIKAN_TMUX_SOCKET"
}
trap 'end_tmux; end_wine' EXIT

started=$SECONDS
make_wine_prefix
# One wine server for every test, started before they start side by side:
# each then starts sooner, and none races another to start it.
wineserver -p </dev/null >/dev/null 2>&1

tests=("$@")
[ $# -gt 0 ] || tests=(test_console test_handles)
status=0
cd wine_console
# Side by side, so that the real countdowns overlap.
PYTHONPATH=$PWD:$PWD/.. timeout 300 python3 ../run_parallel.py --jobs 8 --label "wine console" \
    "${tests[@]}" </dev/null || status=$?
echo "wine console step: $((SECONDS - started)) s"
exit "$status"
