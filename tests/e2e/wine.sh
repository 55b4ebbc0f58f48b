#!/usr/bin/env bash
# Runs a Windows program under wine, in this tree's wine prefix and quietly
# (wine_prefix.sh): the emulator through which the windows-test build lists
# and runs its tests.
#   usage: tests/e2e/wine.sh PROGRAM.exe [ARGUMENT...]
source "$(dirname "${BASH_SOURCE[0]}")/wine_prefix.sh"
exec wine "$@"
