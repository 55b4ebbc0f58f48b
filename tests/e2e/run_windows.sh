#!/usr/bin/env bash
# Runs the pipe tests, odd lines and a slow reader of a long link against
# torvikan.exe under wine and closes with a
# "windows: N passed, N failed, N skipped" line.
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

status=0
# Side by side, so that the real three-second countdowns overlap.
timeout 900 python3 run_parallel.py --jobs 8 --label windows \
    test_pipes test_hostile.OddLines test_hostile.SlowReader </dev/null || status=$?
echo "wine step: $((SECONDS - started)) s"
exit "$status"
