#!/usr/bin/env python3
"""Names each test that the last ctest run of a build skipped, with the reason the test gave,
since ctest's own output shows no output of a test that did not fail.

Data: BUILD/Testing/Temporary/LastTest.log, where ctest keeps every test's whole output. A
GoogleTest case gives its reason after "file:line: Skipped" (GTEST_SKIP() << reason); an
end-to-end group (tests/e2e/run_e2e.py) names its skipped tests in "skipped: ID (reason)" lines;
a ctest test skipped as a whole gives none of them, and its last line of output stands instead.

Usage: skipped_tests.py BUILD
Prints nothing when nothing was skipped; exit status 0 (the tests' verdict is ctest's).
"""

import os
import re
import sys

BLOCK_START = re.compile(r"^\d+/\d+ Test: (.+)$", re.M)
GTEST_SKIP = re.compile(r"^[^\n]*: Skipped\n(.*?)^\[  SKIPPED \]", re.M | re.S)
E2E_SKIP = re.compile(r"^skipped: (\S+) \((.*)\)$", re.M)


def skips(log: str):
    """Yields (test, reason) for each skipped test in the text of LastTest.log."""
    starts = list(BLOCK_START.finditer(log))
    for n, start in enumerate(starts):
        block = log[start.end():starts[n + 1].start() if n + 1 < len(starts) else len(log)]
        output, _, verdict = block.partition("<end of output>")
        output = output.split("Output:\n", 1)[-1]
        found = False
        for match in GTEST_SKIP.finditer(output):
            found = True
            yield start.group(1), " ".join(match.group(1).split()) or "no reason given"
        for match in E2E_SKIP.finditer(output):
            found = True
            yield "%s: %s" % (start.group(1), match.group(1)), match.group(2)
        if not found and re.search(r"^Test Skipped|Skip", verdict, re.M):
            lines = [line for line in output.splitlines() if line.strip("- ")]
            yield start.group(1), lines[-1].strip() if lines else "no reason given"


def main() -> int:
    """Prints the skipped tests of the build named on the command line."""
    if len(sys.argv) != 2:
        print(__doc__.split("Usage: ")[1].splitlines()[0], file=sys.stderr)
        return 2
    path = os.path.join(sys.argv[1], "Testing", "Temporary", "LastTest.log")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            found = list(skips(f.read()))
    except FileNotFoundError:
        return 0
    if found:
        print("Skipped tests and why:")
        for test, reason in found:
            print("  %s: %s" % (test, reason))
    return 0


if __name__ == "__main__":
    sys.exit(main())
