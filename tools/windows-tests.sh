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
# A test that fails is run once more: under Wine a test process now and then ends at once
# without a line of output (seen once in about ten runs of the suite; the same tests run
# natively in `make test` and `make asan` without a second chance). Each one that passed only
# on its second run is named.
log="$build/Testing/windows-tests.log"
failed="$build/Testing/windows-tests.failed"
mkdir -p "$build/Testing"
rm -f "$failed"
{ (cd "$build" && ctest --output-on-failure -j "$jobs" --repeat until-pass:2) || : >"$failed"; } 2>&1 |
  tee "$log"
[ ! -e "$failed" ] || status=1
for name in $(sed -nE 's/^[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) \.+\*\*\*Failed.*/\1/p' "$log"); do
  if grep -qE "^ +Test +#[0-9]+: $name \.+ +Passed" "$log"; then
    echo "windows-tests: passed only on its second run under Wine: $name"
  fi
done
python3 -B "$here/tests/e2e/run_e2e.py" --binary "$build/annuario.exe" --windows "$linux" \
  || status=1
exit $status
