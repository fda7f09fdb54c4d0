#!/bin/sh
# Runs a Windows program of the cross-build under Wine's 64-bit loader, for the tests: in the
# prefix that WINEPREFIX names (the Windows test run makes one of its own), without Wine's
# debug output, in a UTF-8 locale (under any other the console loses its box drawing and
# accents). Usage: wine-run.sh PROGRAM.exe [ARGUMENTS...]
set -e
loader=${ANNUARIO_WINE:-/usr/lib/wine/wine64}
if [ -z "$WINEPREFIX" ]; then
  echo "wine-run.sh: WINEPREFIX is not set (make test-windows sets it)" >&2
  exit 2
fi
export WINEPREFIX
export WINEDEBUG=-all
export LANG=C.UTF-8
exec "$loader" "$@"
