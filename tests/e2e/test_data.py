"""End-to-end tests of the yearbook's folder and of the diocese list: the program started in
another folder with --dati or ANNUARIO_DATI, a folder that cannot be entered, the line that
explains a register that cannot be opened, and `--diocesi [TESTO]` without a terminal, checked
against the names the diocese screen shows.

Data: two small yearbooks whose national tables tell them apart ("QUI" and "ALTRO" in every
line), an empty folder to start from, and what the program writes on stdout and stderr.
"""

import os
import pty
import re
import select
import subprocess

import fixtures
import harness
from harness import NO_DATA_PROMPT, E2ECase, to_main_menu, wait_action_menu, wait_main_menu, \
    wait_prompt

# The explanation that follows the fatal report when ANAG06 cannot be opened in `folder`.
MISSING = ("annuario: manca il file ANAG06 (l'anagrafe delle diocesi) nella cartella %s; "
           "per un'altra cartella: annuario --dati CARTELLA")
UNOPENABLE = ("annuario: non si riesce ad aprire il file ANAG06 (l'anagrafe delle diocesi) "
              "nella cartella %s; per un'altra cartella: annuario --dati CARTELLA")


# A folder name that would retitle the terminal and turn its text red, and how messages show it.
HOSTILE = "nowhere\x1b]2;PWNED\x07\x1b[31m"
HOSTILE_SHOWN = "nowhere\\e]2;PWNED\\a\\e[31m"


def yearbook_named(folder: str, tag: str) -> str:
    """Writes a yearbook whose national table reads `tag` in every line."""
    fixtures.yearbook(folder, national=0)
    fixtures.write_table(folder, "N061", "NT061", fixtures.table_lines(tag, 83),
                         fixtures.text_lines(tag, 3))
    return folder


def real(folder: str) -> str:
    """Returns the folder's path as the program names its current directory."""
    return os.path.realpath(folder)


def list_dioceses(*args: str) -> subprocess.CompletedProcess:
    """Runs `annuario --diocesi ...` without a terminal and returns what it did."""
    return subprocess.run([harness.BINARY, "--diocesi", *args], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)


class DataFolderTest(E2ECase):
    """--dati, ANNUARIO_DATI and the explanation of a missing register."""

    def setUp(self):
        super().setUp()
        self.here = yearbook_named(self.folder("qui"), "QUI")
        self.other = yearbook_named(self.folder("altro"), "ALTRO")
        self.elsewhere = self.folder("elsewhere")

    def test_the_program_shows_the_national_table_of_the_folder_it_is_given(self):
        cases = [
            # what, where it starts, the arguments, the program's environment
            ("--dati", self.elsewhere, ["--dati", self.here], {}),
            ("--dati=", self.elsewhere, ["--dati=" + self.here], {}),
            ("--dati relative", self.tmp, ["--dati", "qui"], {}),
            ("ANNUARIO_DATI", self.elsewhere, [], {"ANNUARIO_DATI": self.here}),
            ("--dati wins", self.elsewhere, ["--dati", self.here], {"ANNUARIO_DATI": self.other}),
            ("empty ANNUARIO_DATI is unset", self.here, [], {"ANNUARIO_DATI": ""}),
            # A folder alone, as a folder dropped on the program gives it.
            ("a lone folder", self.elsewhere, [self.here], {}),
            ("a lone relative folder", self.tmp, ["qui"], {}),
            ("a lone folder wins", self.elsewhere, [self.here], {"ANNUARIO_DATI": self.other}),
        ]
        for what, start, args, env in cases:
            with self.subTest(what):
                s = self.start(start, args=args, environment=env)
                to_main_menu(s)
                s.answer("1")
                wait_action_menu(s)
                s.answer("1")
                s.wait_text(1, 1, fixtures.table_line("QUI", 1))
                s.close()

    def test_a_folder_that_cannot_be_entered_is_told_before_the_terminal_is_touched(self):
        a_file = os.path.join(self.tmp, "a_file")
        with open(a_file, "w") as f:
            f.write("x")
        missing = os.path.join(self.tmp, "missing")
        loop = os.path.join(self.tmp, "loop")
        os.symlink("loop", loop)
        too_long = os.path.join(self.tmp, "x" * 300)
        cases = [
            # what, the arguments, the environment, what stderr says
            ("missing folder", ["--dati", missing], {},
             "annuario: impossibile entrare nella cartella %s indicata da --dati: non esiste\n"
             % missing),
            ("a file", ["--dati=" + a_file], {},
             "annuario: impossibile entrare nella cartella %s indicata da --dati: "
             "non è una cartella\n" % a_file),
            ("missing folder from the environment", [], {"ANNUARIO_DATI": missing},
             "annuario: impossibile entrare nella cartella %s indicata da ANNUARIO_DATI: "
             "non esiste\n" % missing),
            ("--dati wins over a good ANNUARIO_DATI", ["--dati", missing],
             {"ANNUARIO_DATI": self.here},
             "annuario: impossibile entrare nella cartella %s indicata da --dati: non esiste\n"
             % missing),
            ("--dati without a folder", ["--dati"], {},
             "annuario: --dati vuole il nome di una cartella; per l'aiuto: annuario --help\n"),
            ("--dati with an empty folder", ["--dati="], {},
             "annuario: --dati vuole il nome di una cartella; per l'aiuto: annuario --help\n"),
            # Control bytes of a name are shown escaped, never sent to the terminal.
            ("a hostile name", ["--dati", "/" + HOSTILE], {},
             "annuario: impossibile entrare nella cartella /%s indicata da --dati: non esiste\n"
             % HOSTILE_SHOWN),
            ("a hostile name from the environment", [], {"ANNUARIO_DATI": "/" + HOSTILE},
             "annuario: impossibile entrare nella cartella /%s indicata da ANNUARIO_DATI: "
             "non esiste\n" % HOSTILE_SHOWN),
            # System causes in Italian.
            ("a loop of symbolic links", ["--dati", loop], {},
             "annuario: impossibile entrare nella cartella %s indicata da --dati: troppi "
             "collegamenti simbolici (probabilmente un anello)\n" % loop),
            ("a name too long", ["--dati", too_long], {},
             "annuario: impossibile entrare nella cartella %s indicata da --dati: "
             "nome troppo lungo\n" % too_long),
        ]
        for what, args, env, message in cases:
            with self.subTest(what):
                # On a real terminal: nothing at all may reach it.
                master, slave = pty.openpty()
                try:
                    proc = subprocess.run([harness.BINARY, *args], cwd=self.elsewhere,
                                          env=dict(os.environ, **env), stdin=slave,
                                          stdout=slave, stderr=subprocess.PIPE, timeout=10)
                    readable, _, _ = select.select([master], [], [], 0.2)
                    sent = os.read(master, 4096) if readable else b""
                finally:
                    os.close(master)
                    os.close(slave)
                self.assertEqual(proc.returncode, 2)
                self.assertEqual(proc.stderr.decode(), message)
                self.assertEqual(sent, b"", "the terminal was written to")
                # Without a terminal the folder is still what is told.
                proc = subprocess.run([harness.BINARY, *args], cwd=self.elsewhere,
                                      env=dict(os.environ, **env), stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      timeout=10)
                self.assertEqual((proc.returncode, proc.stderr.decode(), proc.stdout),
                                 (2, message, b""))

    def test_a_register_that_cannot_be_opened_is_explained_after_the_fatal_report(self):
        not_a_file = self.folder("register_is_a_folder")
        os.makedirs(os.path.join(not_a_file, "ANAG06"))
        short = self.folder("short_register")
        fixtures.write_register(short, records=100)
        hostile = self.folder(HOSTILE)
        cases = [
            # what, where it starts, the arguments, the error, the line after the report
            ("started elsewhere", self.elsewhere, [], 53, MISSING % real(self.elsewhere)),
            ("--dati names a folder without it", self.tmp, ["--dati", "elsewhere"], 53,
             MISSING % real(self.elsewhere)),
            ("ANAG06 is a folder", not_a_file, [], 75, UNOPENABLE % real(not_a_file)),
            ("a short register needs no explanation", short, [], 62, None),
            ("a hostile folder name", self.tmp, ["--dati", HOSTILE], 53,
             MISSING % real(hostile).replace(HOSTILE, HOSTILE_SHOWN)),
        ]
        for what, start, args, number, explanation in cases:
            with self.subTest(what):
                s = self.start(start, args=args)
                self.assert_ended_cleanly(s, 1)
                report = r"Error %d  at pgm-ctr: [0-9]+ \n" % number
                after = re.escape(explanation) + r"\n" if explanation else ""
                self.assertRegex(s.stderr(), r"\A" + report + after + r"\Z")
                s.close()

    def test_a_register_from_a_fifo_whose_writer_stays_open_is_complete_at_its_last_line(self):
        # The whole register in the FIFO's pipe, and its writer still there: the register ends
        # at the CR LF of its last record, and the title screen follows without more bytes.
        data = fixtures.yearbook(self.folder("fifo_register"))
        register = os.path.join(data, "ANAG06")
        with open(register, "rb") as f:
            records = f.read()
        self.assertTrue(records.endswith(b"\r\n"))
        os.remove(register)
        writer = fixtures.silent_fifo(register)
        self.addCleanup(os.close, writer)
        os.write(writer, records)
        s = self.start(data)
        harness.wait_title(s)
        s.keys("Space")
        wait_main_menu(s)
        s.answer("5")
        self.assert_ended_cleanly(s)

    def test_a_folder_too_long_to_name_is_named_all_the_same(self):
        # Deeper than the longest path the kernel names at once (4096 bytes).
        part = "p" * 200
        depth = 25
        base = os.open(self.elsewhere, os.O_RDONLY)
        try:
            for _ in range(depth):
                os.mkdir(part, dir_fd=base)
                inner = os.open(part, os.O_RDONLY, dir_fd=base)
                os.close(base)
                base = inner
        finally:
            os.close(base)
        deep = real(self.elsewhere) + ("/" + part) * depth
        self.assertGreater(len(deep), 4096)
        steps = " && ".join(["cd -P " + "/".join([part] * 5)] * (depth // 5))
        s = self.start(self.elsewhere, shell=steps)
        self.assert_ended_cleanly(s, 1)
        self.assertRegex(s.stderr(), r"\AError 53  at pgm-ctr: [0-9]+ \n" +
                         re.escape(MISSING % deep) + r"\n\Z")


class DioceseListTest(E2ECase):
    """`annuario --diocesi [TESTO]`."""

    def test_the_whole_list_is_every_code_in_order_with_its_name_unfilled(self):
        proc = list_dioceses()
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        lines = proc.stdout.decode("utf-8").split("\n")
        self.assertEqual(lines[-1], "", "the last line is ended")
        lines = lines[:-1]
        self.assertEqual([int(line[:3]) for line in lines], list(range(1, 227)))
        for line in lines:
            self.assertRegex(line, r"\A[ 0-9]{3} \S(.*\S)?\Z", "one space, no fill")
        self.assertEqual(len({line[4:] for line in lines}), 226, "every name differs")
        for code, name in [(1, "Avezzano"), (49, "SS. Trinità Di Cava Dè Tirreni"),
                           (79, "Ostia (Dati inclusi nella dioc. di Roma)"),
                           (85, "S.Paolo Fuori Le Mura (Dati inclusi nella dioc. di Roma)"),
                           (173, "Cefalù"), (224, "Perugia Città Delle Pieve"),
                           (226, "Terni Narni Amelia")]:
            self.assertEqual(lines[code - 1], "%3d %s" % (code, name))
        # An empty text, as the next argument or after "=", finds every diocese.
        self.assertEqual(list_dioceses("").stdout, proc.stdout)
        self.assertEqual(subprocess.run([harness.BINARY, "--diocesi="], stdout=subprocess.PIPE,
                                        stdin=subprocess.DEVNULL, timeout=10).stdout,
                         proc.stdout)

    def test_a_text_finds_the_dioceses_whose_names_hold_it(self):
        cases = [
            # the arguments after --diocesi, the codes found
            (["trinita"], [49]),
            (["TRINITÀ"], [49]),
            (["Cava De"], [32, 49]),
            (["cefalu"], [173]),
            (["forlì"], [61]),
            (["citta di"], [220]),
            (["dioc. di roma"], [79, 85, 86]),
            (["cava", "tirreni"], [32, 49]),
            (["tirreni", "trinita"], [49]),
            (["49"], [49]),
            (["49", "1"], [1, 49]),
        ]
        for args, codes in cases:
            with self.subTest(args=args):
                proc = list_dioceses(*args)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                found = [int(line[:3]) for line in proc.stdout.decode().splitlines()]
                self.assertEqual(found, codes)
        proc = subprocess.run([harness.BINARY, "--diocesi=trinita"], stdout=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=10)
        self.assertEqual(proc.stdout.decode(), " 49 SS. Trinità Di Cava Dè Tirreni\n")

    def test_no_match_ends_with_status_1_and_says_so_on_stderr(self):
        for text, shown in [("xyz", "xyz"), ("trinitaa", "trinitaa"), ("Roma Nord", "Roma Nord"),
                            ("\x1b[31mrosso", "\\e[31mrosso")]:
            with self.subTest(text):
                proc = list_dioceses(text)
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr.decode()),
                                 (1, b"", 'annuario: nessuna diocesi ha un nome che contiene '
                                  '"%s"\n' % shown))

    def test_the_list_names_each_diocese_as_the_diocese_screen_does(self):
        # The screen shows the name with its fill: compare without it.
        codes = [1, 49, 79, 85, 173, 224, 226]
        listed = {int(line[:3]): line[4:]
                  for line in list_dioceses().stdout.decode().splitlines()}
        data = fixtures.yearbook(self.folder("yearbook"), statuses={c: 0 for c in codes})
        s = self.start(data)
        to_main_menu(s)
        for code in codes:
            s.answer("4")
            s.answer(str(code))
            screen = wait_prompt(s, 19, 16, NO_DATA_PROMPT, what="the no-data menu")
            name = screen.line(10) if code in (85, 86) else screen.text(9, 29, 52).rstrip()
            self.assertEqual(name, listed[code], screen.dump())
            s.answer("1")
            wait_main_menu(s)
