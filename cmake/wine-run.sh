#!/bin/sh
# Runs a Windows program under Wine, quietly: WINEDEBUG=-all keeps Wine's own
# diagnostics off standard error, and the .NET and HTML engines, which a new
# Wine folder would offer to fetch, are switched off.
# Usage: wine-run.sh PROGRAM.exe [ARGUMENTS...]
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree=d;mshtml=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEDEBUG WINEDLLOVERRIDES
if [ -z "${WINEPREFIX:-}" ] && [ -z "${HOME:-}" ]; then
    WINEPREFIX="${TMPDIR:-/tmp}/stormsewer-wine"
    export WINEPREFIX
fi

for candidate in wine64 /usr/lib/wine/wine64 /usr/lib64/wine/wine64 wine; do
    if command -v "$candidate" >/dev/null 2>&1; then
        exec "$candidate" "$@"
    fi
done
echo "wine-run.sh: no Wine found (install Debian's wine64)" >&2
exit 127
