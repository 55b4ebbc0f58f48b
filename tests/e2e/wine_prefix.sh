# Sourced by the scripts that run torvikan.exe under wine: sets up a wine
# prefix of this tree's own, build/wine-prefix unless WINEPREFIX names
# another, and keeps wine quiet. Nothing waits for a person: no standard
# input, no display, no dialog.

export WINEPREFIX=${WINEPREFIX:-$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")/build/wine-prefix}
export WINEDEBUG=-all
# Mono and Gecko are not needed: with their DLLs off, wine does not try
# to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Makes the prefix, or brings it up to date with the wine at hand; the first
# time takes some seconds. Wine's notes on the way (a missing 32-bit wine,
# ...) are shown only when it fails.
make_wine_prefix() {
    local started=$SECONDS
    mkdir -p "$(dirname "$WINEPREFIX")"
    if ! timeout 300 wineboot -i </dev/null >"$WINEPREFIX.log" 2>&1 || ! timeout 120 wineserver -w; then
        cat "$WINEPREFIX.log" >&2
        echo "wine could not make its prefix $WINEPREFIX" >&2
        return 1
    fi
    echo "wine prefix ready in $((SECONDS - started)) s"
}

# Ends the prefix's wine server and every program still running in it, and
# waits until they are gone, so that nothing is left to hold the job or to
# meet the next script that starts wine.
end_wine() {
    wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w 2>/dev/null || true
}
