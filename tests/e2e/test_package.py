"""End-to-end test of the Debian package: `make package` from the build that made the program
under test, its contents and control fields, lintian, and the packaged program run in tmux on
the packaged sample yearbook. The package is installed with `dpkg -i` and purged again, but into
a root of the test's own with a package database of its own (`dpkg --root`): the machine's dpkg
and its database are never touched, by any user, and runs side by side do not meet.

Data: the source tree, the build folder of the program under test (the package is built in its
folder `package/` and written beside it), and the test's temporary folder, which holds the root.
"""

import gzip
import os
import re
import shutil
import subprocess

import harness
from harness import E2ECase, to_main_menu, wait_action_menu
from test_install import build_of_program, make, project_version


def run(*args: str, **kwargs) -> subprocess.CompletedProcess:
    """Runs a command with its output captured as text."""
    return subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          stdin=subprocess.DEVNULL, text=True, timeout=300, **kwargs)


class PrivateRoot:
    """A root folder with an empty package database of its own, into which dpkg installs and
    purges as it would on a machine, without root and without the machine's database."""

    def __init__(self, path: str):
        self.path = path
        admin = os.path.join(path, "var", "lib", "dpkg")
        for folder in ("info", "updates"):
            os.makedirs(os.path.join(admin, folder))
        os.makedirs(os.path.join(path, "var", "log"))
        for name in ("status", "available"):
            open(os.path.join(admin, name), "w").close()

    def dpkg(self, *args: str) -> subprocess.CompletedProcess:
        """Runs dpkg on this root. The libraries the package depends on are the machine's,
        outside this root's database, hence --force-depends."""
        return run("dpkg", "--root=" + self.path,
                   "--log=" + os.path.join(self.path, "var", "log", "dpkg.log"),
                   "--force-depends", "--force-not-root", *args)

    def status(self, package: str) -> str:
        """Returns the package's state in this root's database ("" when it holds none)."""
        proc = run("dpkg-query", "--admindir=" + os.path.join(self.path, "var", "lib", "dpkg"),
                   "-W", "-f=${db:Status-Status}", package)
        return proc.stdout.strip() if proc.returncode == 0 else ""


def outside_database(root: str) -> list:
    """Returns the paths, from `root`, of everything under it but var/, where dpkg keeps its
    database and its log."""
    found = []
    for folder, folders, names in os.walk(root):
        if folder == root:
            folders[:] = [f for f in folders if f != "var"]
        found += [os.path.relpath(os.path.join(folder, n), root) for n in folders + names]
    return sorted(found)


def owner_of(library: str, program: str) -> str:
    """Returns the package of the shared library `library` that `program` loads (the library's
    own name when no package holds it), found where the loader finds it, under /usr too."""
    resolved = re.search(r"^\s*%s => (\S+)" % re.escape(library),
                         run("ldd", program).stdout, re.M)
    if resolved:
        path = resolved.group(1)
        for candidate in (path, "/usr" + path, path[len("/usr"):]):
            found = run("dpkg", "-S", candidate)
            if found.returncode == 0:
                return found.stdout.split(":")[0]
    return library


class PackageTest(E2ECase):
    """One package, built, installed into a private root, looked at, run, and purged."""

    def test_the_package(self):
        build = build_of_program(self)
        for tool, package in (("dpkg-deb", "dpkg"), ("dpkg-shlibdeps", "dpkg-dev"),
                              ("dpkg-buildflags", "dpkg-dev")):
            if shutil.which(tool) is None:
                harness.missing_part(self, "%s is missing (Debian package %s)" % (tool, package))
        make(self, build, "package")
        version = project_version(build)
        arch = run("dpkg", "--print-architecture").stdout.strip()
        deb = os.path.join(build, "annuario_%s_%s.deb" % (version, arch))
        self.assertTrue(os.path.isfile(deb), deb)
        root = PrivateRoot(self.folder("root"))
        installed = root.dpkg("-i", deb)
        self.assertEqual(installed.returncode, 0, installed.stdout)
        self.assertEqual(root.status("annuario"), "installed")
        program = os.path.join(root.path, "usr", "bin", "annuario")
        listing = run("dpkg-deb", "-c", deb).stdout
        paths = [re.sub(r"^\./", "/", line.split()[-1]) for line in listing.splitlines()]

        with self.subTest("the files"):
            for path in ("/usr/bin/annuario", "/usr/share/man/man1/annuario.1.gz",
                         "/usr/share/man/it/man1/annuario.1.gz",
                         "/usr/share/annuario/esempio/ANAG06", "/usr/share/annuario/esempio/N061",
                         "/usr/share/annuario/esempio/README",
                         "/usr/share/doc/annuario/copyright",
                         "/usr/share/doc/annuario/changelog.gz"):
                self.assertIn(path, paths)
            self.assertEqual([p for p in paths if p != "/" and not p.startswith("/usr/")], [])
            owners = {tuple(line.split()[1].split("/")) for line in listing.splitlines()}
            self.assertEqual(owners, {("root", "root")})
            sections = run("readelf", "-S", "-W", program).stdout
            self.assertNotIn(".symtab", sections, "the program is not stripped")
            self.assertNotIn(".debug_info", sections)

        with self.subTest("the pages name this version and the sample's folder"):
            for page in ("man1", "it/man1"):
                with gzip.open(os.path.join(root.path, "usr/share/man", page, "annuario.1.gz"),
                               "rt", encoding="utf-8") as f:
                    text = f.read()
                self.assertIn('"annuario %s"' % version, re.search(r"^\.TH .*$", text, re.M)[0])
                self.assertIn("annuario \\-\\-dati /usr/share/annuario/esempio\n", text)
                self.assertEqual([l for l in text.splitlines() if "/usr/local" in l], [])
            with gzip.open(os.path.join(root.path, "usr/share/doc/annuario/changelog.gz"),
                           "rt") as f:
                self.assertTrue(f.readline().startswith("annuario (%s)" % version))

        with self.subTest("the control fields"):
            fields = run("dpkg-deb", "-f", deb).stdout
            self.assertIn("Package: annuario\n", fields)
            self.assertIn("Version: %s\n" % version, fields)
            self.assertIn("Architecture: %s\n" % arch, fields)
            self.assertRegex(fields, r"\nDescription: \S.*\n \S")
            # Depends names the package of every shared library the program links, and no more.
            needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*?)\]",
                                run("readelf", "-d", program).stdout)
            depends = re.search(r"^Depends: (.*)$", fields, re.M)
            owners = {owner_of(library, program) for library in needed}
            listed = {re.sub(r"[\s(].*", "", d.strip()) for d in depends[1].split(",")} \
                if depends else set()
            self.assertEqual(listed, owners)

        with self.subTest("lintian finds no error"):
            if shutil.which("lintian") is None:
                harness.missing_part(self, "lintian is missing (Debian package lintian)")
            checked = run("lintian", deb)
            errors = [line for line in checked.stdout.splitlines() if line.startswith("E:")]
            self.assertEqual(errors, [], checked.stdout)

        with self.subTest("the installed program on the installed sample"):
            self.run_on_sample(program,
                               os.path.join(root.path, "usr", "share", "annuario", "esempio"))

        purged = root.dpkg("--purge", "annuario")
        self.assertEqual(purged.returncode, 0, purged.stdout)
        self.assertIn(root.status("annuario"), ("", "not-installed"))
        self.assertEqual(outside_database(root.path), [], "left behind by the purge")

    def run_on_sample(self, program: str, sample: str):
        """Runs `program` from a folder of its own on the sample yearbook: the title screen, the
        main menu, the first page of the national table, then the end from the main menu."""
        s = self.start(self.folder("elsewhere-%d" % self.runs), binary=program,
                       args=["--dati", sample])
        to_main_menu(s)
        s.answer("1")
        wait_action_menu(s)
        s.answer("1")
        shown = s.wait_anywhere("ANNUARIO 2006 - a.s. 2005/06 - Dati NAZIONALI")
        # Four table pages and the text page, each turned by a key; then the main menu.
        for page in range(2, 6):
            s.keys("Space")
            shown = s.wait(lambda now, before=shown.lines(): now.lines() != before,
                           "page %d of the national table" % page)
        s.keys("Space")
        harness.wait_main_menu(s)
        s.answer("5")
        self.assert_ended_cleanly(s)
