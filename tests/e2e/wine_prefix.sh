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
# time takes some seconds. Wine now and then fails to make a new prefix
# ("could not load kernel32.dll"), so a failed try starts afresh, up to three
# times. Wine's notes on the way (a missing 32-bit wine, ...) are shown only
# when every try failed.
make_wine_prefix() {
    local started=$SECONDS try
    mkdir -p "$(dirname "$WINEPREFIX")"
    for try in 1 2 3; do
        if timeout 300 wineboot -i </dev/null >"$WINEPREFIX.log" 2>&1 && timeout 120 wineserver -w; then
            echo "wine prefix ready in $((SECONDS - started)) s"
            return 0
        fi
        echo "wine could not make its prefix $WINEPREFIX (try $try of 3)" >&2
        end_wine
        rm -rf "$WINEPREFIX"
    done
    cat "$WINEPREFIX.log" >&2
    return 1
}

# Ends the prefix's wine server and every program still running in it, and
# waits until they are gone, so that nothing is left to hold the job or to
# meet the next script that starts wine.
end_wine() {
    wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w 2>/dev/null || true
}
