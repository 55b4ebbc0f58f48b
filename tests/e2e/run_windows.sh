#!/usr/bin/env bash
# Runs the pipe tests that a Windows program meets (windows_tests.txt)
# against torvikan.exe under wine and closes with a
# "windows: N passed, N failed, N skipped" line. The windows-test build runs
# the same tests through CTest; this runs them against any torvikan.exe.
#   usage: tests/e2e/run_windows.sh path/to/torvikan.exe
# The wine prefix is build/wine-prefix unless WINEPREFIX names another.
set -euo pipefail
exe=$(realpath "$1")
cd "$(dirname "$0")"
source ./wine_prefix.sh
export TORVIKAN_LAUNCHER=wine TORVIKAN_LINE_END=crlf TORVIKAN_BINARY=$exe

trap end_wine EXIT

started=$SECONDS
make_wine_prefix
mapfile -t tests < <(grep -v '^#' windows_tests.txt)

status=0
# Side by side, so that the real countdowns overlap.
timeout 900 python3 run_parallel.py --jobs 8 --label windows "${tests[@]}" </dev/null || status=$?
echo "wine step: $((SECONDS - started)) s"
exit "$status"
