#!/bin/sh
# The Windows test run of `make test-windows`: the unit tests of the cross-build and then the
# end-to-end cases of the Windows program, both under Wine, in a Wine prefix of this build's own
# (made once) and with one wineserver kept running for the whole run, ended afterwards however
# the run ends; the end-to-end cases set the Windows program beside the Linux one.
# Usage: windows-tests.sh WINDOWS_BUILD_DIR JOBS LINUX_PROGRAM
set -eu
build=$(cd "$1" && pwd)
jobs=${2:-2}
linux=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
here=$(cd "$(dirname "$0")/.." && pwd)
wineserver=${ANNUARIO_WINESERVER:-/usr/lib/wine/wineserver}
export WINEPREFIX="$build/wine"
export WINEDEBUG=-all
export LANG=C.UTF-8
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "windows-tests: making the Wine prefix $WINEPREFIX"
  "${ANNUARIO_WINE:-/usr/lib/wine/wine64}" wineboot -i >/dev/null 2>&1 || true
  "$wineserver" -w
fi
"$wineserver" -p || true  # one may be running already
# A first program starts Wine's own background processes, which keep whatever output they
# inherit open as long as the server runs: here they get /dev/null, not ctest's pipes.
"${ANNUARIO_WINE:-/usr/lib/wine/wine64}" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT INT TERM
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" --output-junit Testing/report.xml \
  --test-output-size-passed 10000000) || status=1
python3 -B "$here/tools/skipped_tests.py" "$build/Testing/report.xml"
python3 -B "$here/tests/e2e/run_e2e.py" --binary "$build/annuario.exe" --windows "$linux" \
  || status=1
exit $status
