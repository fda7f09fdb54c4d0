"""End-to-end test of a staged install: `make install DESTDIR=... PREFIX=/usr` from the build
that made the program under test, then the installed files and the installed program run on the
installed sample yearbook, as the README tells a new user to try it.

Data: the source tree (two folders above this file), the build folder (the one holding the
program under test and its CMakeCache.txt), and a staging root in the test's temporary folder.
"""

import filecmp
import os
import re
import shutil
import subprocess
import unittest

import harness
from harness import E2ECase, REGION_PROMPT, to_main_menu, wait_prompt

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def rendered(page: str) -> list:
    """Returns the lines of a manual page as the formatter shows them, without emphasis,
    each stripped of its indent."""
    proc = subprocess.run(["groff", "-k", "-t", "-man", "-Tutf8", "-P-cbou", page],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                          env=dict(os.environ, LANG="C.UTF-8"))
    if proc.returncode != 0:
        raise AssertionError("groff failed on %s: %s" % (page, proc.stderr.decode()))
    return [line.strip() for line in proc.stdout.decode("utf-8").splitlines()]


class InstallTest(E2ECase):
    """One staged install, looked at from every side."""

    def setUp(self):
        super().setUp()
        self.build = os.path.dirname(os.path.abspath(harness.BINARY))
        if not os.path.exists(os.path.join(self.build, "CMakeCache.txt")):
            self.skipTest("the program under test is not in a build folder")
        if shutil.which("groff") is None:
            self.skipTest("groff is missing (Debian package groff-base)")
        self.stage = self.folder("stage")
        # A make of our own, not a part of the make that may be running the tests.
        env = {k: v for k, v in os.environ.items()
               if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
        proc = subprocess.run(["make", "-s", "-C", SOURCE, "install", "BUILD=" + self.build,
                               "DESTDIR=" + self.stage, "PREFIX=/usr", "JOBS=2"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                              timeout=600)
        self.assertEqual(proc.returncode, 0, proc.stdout.decode(errors="replace"))
        self.usr = os.path.join(self.stage, "usr")
        self.program = os.path.join(self.usr, "bin", "annuario")
        self.sample = os.path.join(self.usr, "share", "annuario", "esempio")

    def test_a_staged_install(self):
        with self.subTest("the program is stripped"):
            sections = subprocess.run(["readelf", "-S", "-W", self.program],
                                      stdout=subprocess.PIPE, check=True).stdout.decode()
            self.assertIn(".text", sections)
            self.assertFalse(".symtab" in sections, "the symbol table is still there")
            self.assertFalse(".debug_info" in sections, "the debugging data are still there")

        with self.subTest("the sample yearbook and its README"):
            data = os.path.join(SOURCE, "data")
            names = sorted(os.listdir(data))
            self.assertEqual(sorted(os.listdir(self.sample)), sorted(names + ["README"]))
            _, mismatch, errors = filecmp.cmpfiles(data, self.sample, names, shallow=False)
            self.assertEqual((mismatch, errors), ([], []))
            with open(os.path.join(self.sample, "README"), encoding="utf-8") as f:
                readme = f.read()
            self.assertIn("I DATI SONO INVENTATI", readme)
            self.assertIn("annuario --dati /usr/local/share/annuario/esempio", readme)

        listed = subprocess.run([self.program, "--diocesi"], stdout=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, check=True).stdout.decode()
        dioceses = listed.splitlines()
        self.assertEqual(len(dioceses), 226)
        pages = {"English": os.path.join(self.usr, "share", "man", "man1", "annuario.1"),
                 "Italian": os.path.join(self.usr, "share", "man", "it", "man1", "annuario.1")}
        regions = {}
        for language, page in pages.items():
            with self.subTest("the %s manual page lists every code" % language):
                lines = rendered(page)
                missing = [d for d in dioceses if d.strip() not in lines]
                self.assertEqual(missing, [], "dioceses the page lacks")
                for area in ("1 NORD", "2 CENTRO", "3 SUD"):
                    self.assertIn(area, lines)
                regions[language] = [line for line in lines
                                     if re.fullmatch(r"\d{1,2} [A-Z][A-Z ]+", line)]

        with self.subTest("the installed program on the sample, and its region list"):
            s = self.start(self.folder("elsewhere"), binary=self.program,
                           args=["--dati", self.sample])
            to_main_menu(s)
            s.answer("3")
            screen = wait_prompt(s, 11, 20, REGION_PROMPT, what="the region prompt")
            shown = []
            for row in range(6, 10):
                shown += re.findall(r"(\d+)\. ([A-Z]+(?: [A-Z]+)*)", screen.line(row))
            shown = ["%s %s" % pair for pair in sorted(shown, key=lambda p: int(p[0]))]
            self.assertEqual(len(shown), 16, screen.dump())
            for language, lines in regions.items():
                self.assertEqual([l for l in lines if l not in ("1 NORD", "2 CENTRO", "3 SUD")],
                                 shown, language)


if __name__ == "__main__":
    unittest.main()
