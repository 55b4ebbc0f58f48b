#!/usr/bin/env bash
# Runs the pipe tests, odd lines and a slow reader of a long link against
# torvikan.exe under wine and closes with a
# "windows: N passed, N failed, N skipped" line.
#   usage: tests/e2e/run_windows.sh path/to/torvikan.exe
# The wine prefix is build/wine-prefix unless WINEPREFIX names another.
# Nothing waits for a person: no standard input, no display, no dialog.
set -euo pipefail
exe=$(realpath "$1")
cd "$(dirname "$0")"

export WINEPREFIX=${WINEPREFIX:-$(realpath ../..)/build/wine-prefix}
export WINEDEBUG=-all
# Mono and Gecko are not needed: with their DLLs off, wine does not try
# to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export TORVIKAN_LAUNCHER=wine TORVIKAN_LINE_END=crlf TORVIKAN_BINARY=$exe

# Ends this prefix's wine server and every program still running in it,
# whatever happened, so that nothing is left to hold the job.
trap 'wineserver -k 2>/dev/null || true' EXIT

started=$SECONDS
# Makes the prefix, or brings it up to date with the wine at hand; the first
# time takes some seconds. Wine's notes on the way (a missing 32-bit wine,
# ...) are shown only when it fails.
mkdir -p "$(dirname "$WINEPREFIX")"
if ! timeout 300 wineboot -i </dev/null >"$WINEPREFIX.log" 2>&1 || ! timeout 120 wineserver -w; then
    cat "$WINEPREFIX.log" >&2
    echo "wine could not make its prefix $WINEPREFIX" >&2
    exit 1
fi
echo "wine prefix ready in $((SECONDS - started)) s"

status=0
# Side by side, so that the real three-second countdowns overlap.
timeout 900 python3 run_parallel.py --jobs 8 --label windows \
    test_pipes test_hostile.OddLines test_hostile.SlowReader </dev/null || status=$?
echo "wine step: $((SECONDS - started)) s"
exit "$status"
