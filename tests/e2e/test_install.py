"""End-to-end tests of the install: a staged `make install DESTDIR=... PREFIX=/usr` from the
build that made the program under test, then the installed files and the installed program run
on the installed sample yearbook, as the README tells a new user to try it; and `make install`
then `make uninstall` under another prefix.

Data: the source tree (two folders above this file), the build folder (the one holding the
program under test and its CMakeCache.txt), and staging roots in the test's temporary folder.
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


def make(case: unittest.TestCase, build: str, target: str, *settings: str) -> str:
    """Runs `make TARGET` of the source tree on `build` with the settings (NAME=VALUE) and
    returns its output; fails the case when it does not succeed."""
    # A make of our own, not a part of the make that may be running the tests.
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    proc = subprocess.run(["make", "-s", "-C", SOURCE, target, "BUILD=" + build, "JOBS=2"] +
                          list(settings), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=env, timeout=900)
    output = proc.stdout.decode(errors="replace")
    case.assertEqual(proc.returncode, 0, "make %s:\n%s" % (target, output))
    return output


def project_version(build: str) -> str:
    """Returns the version that the build's CMake project holds."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", f.read(), re.M).group(1)


def build_of_program(case: unittest.TestCase) -> str:
    """Returns the build folder of the program under test; skips the case without one."""
    build = os.path.dirname(os.path.abspath(harness.BINARY))
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        case.skipTest("the program under test is not in a build folder")
    return build


def files_under(root: str) -> list:
    """Returns the paths, from `root`, of everything under it that is not a folder."""
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(found)


def folders_under(root: str) -> list:
    """Returns the paths, from `root`, of the folders under it."""
    return sorted(os.path.relpath(folder, root) for folder, _, _ in os.walk(root)
                  if folder != root)


# What the build keeps of its last install, for `make uninstall`.
INSTALL_RECORDS = ("install_manifest.txt", "install_folders.txt")


def keep_install_records(case: unittest.TestCase, build: str):
    """Puts the build's record of its last install back as it is now once `case` ends, so that
    the test's installs do not take the place of the user's own for `make uninstall`."""
    for name in INSTALL_RECORDS:
        path = os.path.join(build, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                kept = f.read()

            def put_back(path=path, kept=kept):
                with open(path, "wb") as f:
                    f.write(kept)

            case.addCleanup(put_back)
        else:
            case.addCleanup(lambda path=path: os.path.exists(path) and os.remove(path))


class InstallTest(E2ECase):
    """One staged install, looked at from every side."""

    def setUp(self):
        super().setUp()
        self.build = build_of_program(self)
        keep_install_records(self, self.build)
        if shutil.which("groff") is None:
            harness.missing_part(self, "groff is missing (Debian package groff-base)")
        self.stage = self.folder("stage")
        make(self, self.build, "install", "DESTDIR=" + self.stage, "PREFIX=/usr")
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
            self.assertIn("annuario --dati /usr/share/annuario/esempio\n", readme)

        listed = subprocess.run([self.program, "--diocesi"], stdout=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, check=True).stdout.decode()
        dioceses = listed.splitlines()
        self.assertEqual(len(dioceses), 226)
        pages = {"English": os.path.join(self.usr, "share", "man", "man1", "annuario.1"),
                 "Italian": os.path.join(self.usr, "share", "man", "it", "man1", "annuario.1")}
        regions = {}
        version = project_version(self.build)
        shown = subprocess.run([self.program, "--version"], stdout=subprocess.PIPE,
                               stdin=subprocess.DEVNULL, check=True).stdout.decode()
        self.assertEqual(shown, "annuario %s\n" % version)
        for language, page in pages.items():
            with self.subTest("the %s manual page names this version and the sample's folder"
                              % language):
                with open(page, encoding="utf-8") as f:
                    source = f.read()
                heading = re.search(r"^\.TH .*$", source, re.M).group(0)
                self.assertIn('"annuario %s"' % version, heading)
                self.assertEqual([l for l in source.splitlines() if "/usr/local" in l], [])
                self.assertNotIn("@", source.replace("\\[at]", ""))
                self.assertIn("annuario \\-\\-dati /usr/share/annuario/esempio\n", source)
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


class UninstallTest(E2ECase):
    """`make install` and then `make uninstall` with the same PREFIX and DESTDIR."""

    def test_uninstall_takes_back_what_install_put(self):
        build = build_of_program(self)
        keep_install_records(self, build)
        stage = self.folder("stage")
        settings = ("DESTDIR=" + stage, "PREFIX=/opt/ann")
        # A folder that was there before the install, empty, stays after the uninstall.
        os.makedirs(os.path.join(stage, "opt", "ann", "share", "man"))
        make(self, build, "install", *settings)
        installed = files_under(stage)
        self.assertIn("opt/ann/bin/annuario", installed)
        self.assertIn("opt/ann/share/annuario/esempio/ANAG06", installed)
        for page in ("opt/ann/share/man/man1/annuario.1", "opt/ann/share/man/it/man1/annuario.1",
                     "opt/ann/share/annuario/esempio/README"):
            with open(os.path.join(stage, page), encoding="utf-8") as f:
                text = f.read()
            self.assertEqual([l for l in text.splitlines() if "/usr/local" in l], [], page)
            self.assertIn("/opt/ann/share/annuario/esempio", text, page)
        # A file of someone else's in a folder the install made stays, and so does that folder.
        other = os.path.join(stage, "opt", "ann", "bin", "other")
        with open(other, "w") as f:
            f.write("not annuario's\n")

        make(self, build, "uninstall", *settings)
        self.assertEqual(files_under(stage), ["opt/ann/bin/other"])
        self.assertEqual(folders_under(stage),
                         ["opt", "opt/ann", "opt/ann/bin", "opt/ann/share", "opt/ann/share/man"])
        for name in INSTALL_RECORDS:
            self.assertFalse(os.path.exists(os.path.join(build, name)), name)


if __name__ == "__main__":
    unittest.main()
