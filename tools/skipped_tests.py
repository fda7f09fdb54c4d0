#!/usr/bin/env python3
"""Names each test that a ctest run skipped, with the reason the test gave, since ctest's own
output shows no output of a test that did not fail.

Data: the JUnit report of the run (`ctest --output-junit FILE --test-output-size-passed N`, N
large enough for the whole output), which holds every test's status and output. A GoogleTest
case gives its reason after "file:line: Skipped" (GTEST_SKIP() << reason); an end-to-end group
(tests/e2e/run_e2e.py) names its skipped tests in "skipped: ID (reason)" lines; a ctest test
skipped as a whole without either gives its last line of output instead.

Usage: skipped_tests.py REPORT.xml
Prints nothing when nothing was skipped; exit status 0 (the tests' verdict is ctest's).
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

GTEST_SKIP = re.compile(r"^[^\n]*: Skipped\n(.*?)^\[  SKIPPED \]", re.M | re.S)
E2E_SKIP = re.compile(r"^skipped: (\S+) \((.*)\)$", re.M)


def skips(report: ElementTree.ElementTree):
    """Yields (test, reason) for each skipped test of the report."""
    for case in report.getroot().iter("testcase"):
        name = case.get("name", "?")
        output = case.findtext("system-out") or ""
        found = False
        for match in GTEST_SKIP.finditer(output):
            found = True
            yield name, " ".join(match.group(1).split()) or "no reason given"
        for match in E2E_SKIP.finditer(output):
            found = True
            yield "%s: %s" % (name, match.group(1)), match.group(2)
        if not found and case.find("skipped") is not None:
            lines = [line.strip() for line in output.splitlines() if line.strip()]
            yield name, lines[-1] if lines else "no reason given"


def main() -> int:
    """Prints the skipped tests of the report named on the command line."""
    if len(sys.argv) != 2:
        print("usage: " + __doc__.split("Usage: ")[1].splitlines()[0], file=sys.stderr)
        return 2
    try:
        found = list(skips(ElementTree.parse(sys.argv[1])))
    except (OSError, ElementTree.ParseError) as e:
        print("skipped_tests: no report of the run (%s)" % e, file=sys.stderr)
        return 0
    if found:
        print("Skipped tests and why:")
        for test, reason in found:
            print("  %s: %s" % (test, reason))
    return 0


if __name__ == "__main__":
    sys.exit(main())
