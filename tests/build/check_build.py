#!/usr/bin/env python3
"""Checks of the build: what a configure without the optional libraries (the test libraries and
libxlsxwriter) builds and installs, and the names CTest gives the tests of this build.

Data: the source tree and this build's folder, given on the command line; a temporary folder
for the second build and its staged install, removed afterwards.

Usage: check_build.py --source DIR --build DIR (without-test-libraries | test-names)
Exit status: 0 when the check holds, 1 otherwise (with what failed on standard output).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Parallel jobs of the second build: the machine is shared with other builds.
JOBS = os.environ.get("ANNUARIO_CHECK_JOBS", "2")


class CheckFailed(Exception):
    """A check that does not hold, with what was seen."""


def run(args, **kwargs) -> subprocess.CompletedProcess:
    """Runs a command, its output captured; fails with that output when it does not succeed."""
    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          **kwargs)
    if proc.returncode != 0:
        raise CheckFailed("%s ended with status %d:\n%s" % (" ".join(args), proc.returncode,
                                                           proc.stdout[-4000:]))
    return proc


def without_test_libraries(source: str, _build: str):
    """Configures without GoogleTest, Google Benchmark and libxlsxwriter (pkg-config not looked
    for), builds the program alone (as `make run` does) and installs with `cmake --install`,
    which builds the manual pages it installs, under a staging root: the program, its pages and
    the sample yearbook, a program that says it writes no workbook; then builds everything that
    is left."""
    tmp = tempfile.mkdtemp(prefix="annuario-minimal-")
    try:
        build = os.path.join(tmp, "build")
        stage = os.path.join(tmp, "stage")
        configured = run(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Debug",
                          "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                          "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON",
                          "-DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON"])
        for note in ("GoogleTest not found", "Google Benchmark not found",
                     "libxlsxwriter not found (Debian: libxlsxwriter-dev): the program is built "
                     "without workbooks, and --formato xlsx tells so"):
            if note not in configured.stdout:
                raise CheckFailed("the configure does not say %r:\n%s" % (note, configured.stdout))
        run(["cmake", "--build", build, "-j", JOBS, "--target", "annuario"])
        env = dict(os.environ, DESTDIR=stage)
        run(["cmake", "--install", build, "--prefix", "/usr", "--strip"], env=env)
        program = os.path.join(stage, "usr", "bin", "annuario")
        version = run([program, "--version"], stdin=subprocess.DEVNULL)
        if not version.stdout.startswith("annuario "):
            raise CheckFailed("--version printed %r" % version.stdout)
        sample = os.path.join(stage, "usr", "share", "annuario", "esempio")
        for args in (["N061"], ["tutto", os.path.join(tmp, "fogli")]):
            workbook = subprocess.run([program, "--dati", sample, "--esporta", *args,
                                       "--formato", "xlsx"], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            told = ("annuario: --formato xlsx non è disponibile: questo annuario è stato "
                    "costruito senza libxlsxwriter\n")
            if (workbook.returncode, workbook.stdout, workbook.stderr) != (2, "", told):
                raise CheckFailed("--formato xlsx without libxlsxwriter: %r" % (workbook,))
        if os.path.exists(os.path.join(tmp, "fogli")):
            raise CheckFailed("--esporta tutto --formato xlsx made its folder")
        for path in (("share", "man", "man1", "annuario.1"),
                     ("share", "man", "it", "man1", "annuario.1"),
                     ("share", "annuario", "esempio", "ANAG06"),
                     ("share", "annuario", "esempio", "README")):
            if not os.path.isfile(os.path.join(stage, "usr", *path)):
                raise CheckFailed("the install lacks /usr/" + "/".join(path))
        run(["cmake", "--build", build, "-j", JOBS])
        for absent in ("annuario_tests", os.path.join("bench", "annuario_bench")):
            if os.path.exists(os.path.join(build, absent)):
                raise CheckFailed(absent + " was built without its library")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def test_names(_source: str, build: str):
    """Lists this build's tests and fails on a name that holds a printed parameter value. The
    listing is made from a scratch copy of the build's test files (CTestTestfile.cmake in each
    folder), since every ctest run rewrites the log of the folder it runs in, Testing/, and the
    ctest run that runs this check writes the build's own."""
    tmp = tempfile.mkdtemp(prefix="annuario-names-")
    try:
        for folder, _, names in os.walk(build):
            if "CTestTestfile.cmake" in names:
                copy = os.path.join(tmp, os.path.relpath(folder, build))
                os.makedirs(copy, exist_ok=True)
                shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), copy)
        listing = run(["ctest", "-N"], cwd=tmp).stdout
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    names = re.findall(r"^\s*Test\s+#\d+: (.*)$", listing, re.M)
    if not names:
        raise CheckFailed("ctest -N lists no tests:\n" + listing)
    bad = [n for n in names if "object <" in n or "GetParam()" in n or "#" in n]
    if bad:
        raise CheckFailed("%d of %d names hold a parameter's value, for example:\n  %s" %
                          (len(bad), len(names), "\n  ".join(bad[:5])))


CHECKS = {"without-test-libraries": without_test_libraries, "test-names": test_names}


def main() -> int:
    """Runs the check named on the command line."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("check", choices=sorted(CHECKS))
    args = parser.parse_args()
    try:
        CHECKS[args.check](os.path.abspath(args.source), os.path.abspath(args.build))
    except CheckFailed as failure:
        print("FAILED: %s" % failure)
        return 1
    print("%s: passed" % args.check)
    return 0


if __name__ == "__main__":
    sys.exit(main())
