#!/usr/bin/env python3
"""Runs the end-to-end tests of annuario: the real binary in a real terminal (tmux).

Data: the test groups are the modules test_<group>.py beside this file; each run of this script
runs the groups it is given (all by default) in one process with one private tmux server, which
is ended however the run ends. The closing line reads "N passed, N failed, N skipped".

Usage: run_e2e.py --binary build/annuario [--group NAME ...] [-k PATTERN] [-v]
Exit status: 0 when every test passed, 1 otherwise, 77 when tmux is missing or every test was
skipped (a real part the tests need, such as the print service, is missing); under CI (CI=true)
a missing part is a failure instead.
"""

import argparse
import glob
import os
import shutil
import signal
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import harness  # noqa: E402

SKIPPED_STATUS = 77


def all_groups():
    """Returns the names of the test groups beside this script."""
    return sorted(os.path.basename(p)[5:-3] for p in glob.glob(os.path.join(HERE, "test_*.py")))


def main():
    """Parses the arguments, runs the chosen groups and prints the summary."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="the annuario program to test")
    parser.add_argument("--group", action="append", choices=all_groups(),
                        help="a test group to run (repeatable; all by default)")
    parser.add_argument("-k", dest="patterns", action="append",
                        help="run only tests whose name contains this substring")
    parser.add_argument("-v", "--verbose", action="store_true")
    args = parser.parse_args()

    harness.BINARY = os.path.abspath(args.binary)
    if not os.access(harness.BINARY, os.X_OK):
        print("run_e2e: no program at %s" % harness.BINARY, file=sys.stderr)
        return 1
    if shutil.which("tmux") is None:
        print("run_e2e: tmux is missing (Debian package tmux); end-to-end tests not run")
        # Under CI every package the tests need is installed: a missing one is a failure.
        return 1 if harness.IN_CI else SKIPPED_STATUS

    loader = unittest.TestLoader()
    if args.patterns:
        loader.testNamePatterns = ["*%s*" % p for p in args.patterns]
    suite = unittest.TestSuite()
    for group in args.group or all_groups():
        suite.addTests(loader.loadTestsFromName("test_" + group))

    # A run stopped from outside stops at once and still ends its tmux server.
    def stop(signum, frame):
        raise KeyboardInterrupt("signal %d" % signum)

    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(sig, stop)

    started = time.monotonic()
    try:
        result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    except KeyboardInterrupt as e:
        print("\nend-to-end run stopped (%s)" % e)
        return 1
    finally:
        harness.kill_server()
    elapsed = time.monotonic() - started

    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    skipped = len(result.skipped)
    expected = len(result.expectedFailures)
    passed = result.testsRun - failed - skipped - expected
    print()
    print("end-to-end (%s): %d tests in %.1f s" %
          (", ".join(args.group or all_groups()), result.testsRun, elapsed))
    if expected:
        print("known program faults (expected failures): %d" % expected)
        for test, _ in result.expectedFailures:
            print("  " + test.id())
    for test, _ in result.failures + result.errors:
        print("FAILED: " + test.id())
    for test in result.unexpectedSuccesses:
        print("FIXED? (expected failure passed): " + test.id())
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped + expected))
    for test, reason in result.skipped:
        print("skipped: %s (%s)" % (test.id(), reason))
    # A group whose every test was skipped (a real part it needs is missing) did not run; a
    # skipped subtest (which has a test_case) does not count as a skipped test.
    whole_skipped = [t for t, _ in result.skipped if not hasattr(t, "test_case")]
    if failed == 0 and result.testsRun > 0 and len(whole_skipped) == result.testsRun:
        return SKIPPED_STATUS
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
