"""End-to-end cases of the Windows program (annuario.exe) under Wine, in a tmux pane, beside the
Linux program: run from the folder of the Windows zip, its screens must match the Linux
program's cell by cell (characters and colours), its exit and its printout to a file must be
the same, `--diocesi` must list the same lines, and with a private CUPS scheduler as Wine's
default printer each printout must be one print job whose text holds every line of the table.

Data: the zip's folder beside the Windows program (build-windows/package/<name>/), holding
annuario.exe, the sample yearbook and LEGGIMI.txt; a Wine prefix of the run's own (WINEPREFIX,
set by tools/windows-tests.sh); the Linux program in harness.LINUX_BINARY.
Run by run_e2e.py --binary build-windows/annuario.exe --windows build/annuario.
"""

import glob
import os
import re
import shutil
import subprocess
import time

import harness
import print_service
import test_screens
from harness import E2ECase, to_main_menu, wait_action_menu, wait_main_menu, wait_prompt, \
    wait_title

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "..", "..", "tools", "wine-run.sh")
# Wine's first start of a console program in a fresh pane takes longer than the Linux program.
WINDOWS_TIMEOUT = 30.0


def package_folder() -> str:
    """Returns the zip's folder beside the Windows program."""
    found = glob.glob(os.path.join(os.path.dirname(harness.BINARY), "package", "annuario-*"))
    if not found:
        raise AssertionError("no package folder beside %s (make windows makes it)" % harness.BINARY)
    return found[0]


def cells(screen: harness.Screen):
    """Returns the screen's cells as they look, (glyph, foreground, background, blink), 25 rows
    of 80. A blank shows no foreground and no blink: Wine's console sends runs of blanks as an
    erase, which leaves the terminal's default foreground in them."""
    return [[(c.ch, None, c.bg, False) if c.ch == " " else (c.ch, c.fg, c.bg, c.blink)
             for c in screen.rows[r][:80]] for r in range(25)]


def cursor(screen: harness.Screen):
    """Returns the cursor as it looks: its row and column when shown, else None."""
    row, col, shown = screen.cursor
    return (row, col) if shown else None


def differences(a: harness.Screen, b: harness.Screen, limit: int = 12) -> str:
    """Describes the first cells where `a` and `b` differ, and the cursors when they do."""
    out = []
    if cursor(a) != cursor(b):
        out.append("cursor: Linux %r, Windows %r" % (cursor(a), cursor(b)))
    for r, (row_a, row_b) in enumerate(zip(cells(a), cells(b))):
        for c, (x, y) in enumerate(zip(row_a, row_b)):
            if x != y and len(out) < limit:
                out.append("row %d, column %d: Linux %r, Windows %r" % (r + 1, c + 1, x, y))
    return "\n".join(out)


class WindowsCase(E2ECase):
    """One Windows session, and where wanted a Linux session, in the zip's folder."""

    def setUp(self):
        super().setUp()
        if not os.environ.get("WINEPREFIX"):
            self.skipTest("WINEPREFIX is not set (tools/windows-tests.sh sets it)")
        self.yearbook = package_folder()

    def start_windows(self, printer=None, environment=None, args=()):
        """Starts annuario.exe under Wine in the zip's folder."""
        env = {"WINEPREFIX": os.environ["WINEPREFIX"], "WINEDEBUG": "-all"}
        env.update(environment or {})
        return self.start(self.yearbook, printer=printer, binary=WINE_RUN,
                          args=[os.path.join(self.yearbook, "annuario.exe")] + list(args),
                          environment=env)

    def start_linux(self, printer=None):
        """Starts the Linux program in the same folder."""
        return self.start(self.yearbook, printer=printer, binary=harness.LINUX_BINARY)

    def same_screen(self, linux: harness.Session, windows: harness.Session, what: str):
        """Waits until the Windows pane shows the Linux pane's screen, cell by cell, with its
        cursor shown or hidden as there (and in its place when shown)."""
        expected = linux.screen()
        try:
            windows.wait(lambda s: cells(s) == cells(expected) and
                         cursor(s) == cursor(expected), what, timeout=WINDOWS_TIMEOUT)
        except AssertionError:
            self.fail("%s differs:\n%s\nLinux:\n%s\nWindows:\n%s" % (
                what, differences(expected, windows.last), expected.dump(), windows.last.dump()))


class ScreensTest(WindowsCase):
    """The screens of the Windows program are those of the Linux program."""

    def test_title_main_menu_and_national_pages_match_the_linux_screens(self):
        linux = self.start_linux()
        windows = self.start_windows()
        wait_title(linux)
        wait_title_windows = lambda s: s.text(22, 23, len(harness.TITLE_KEY_TEXT)) == \
            harness.TITLE_KEY_TEXT
        windows.wait(wait_title_windows, "the title screen", timeout=WINDOWS_TIMEOUT)
        self.same_screen(linux, windows, "the title screen")
        for session in (linux, windows):
            session.keys("Space")
        wait_main_menu(linux)
        self.same_screen(linux, windows, "the main menu")
        for session in (linux, windows):
            session.answer("1")
        wait_action_menu(linux)
        self.same_screen(linux, windows, "the table-action menu")
        for session in (linux, windows):
            session.answer("1")
        previous = None
        for page in ("first", "second", "third", "fourth", "text"):
            screen = linux.wait(lambda s: previous is None or cells(s) != cells(previous),
                                "the %s page" % page)
            self.same_screen(linux, windows, "the national table's %s page" % page)
            previous = screen
            for session in (linux, windows):
                session.keys("Space")
        wait_main_menu(linux)
        self.same_screen(linux, windows, "the main menu after the table")

    def test_the_scope_screens_match_the_linux_screens(self):
        # Each scope screen, after a refused code (its answer blanked in the prompt's colours)
        # and with the table-action menu and the first page of the code it then takes.
        for case in test_screens.CODE_SCREENS:
            with self.subTest(case.name):
                linux, windows = self.start_linux(), self.start_windows()
                for session in (linux, windows):
                    to_main_menu_within(session, WINDOWS_TIMEOUT)
                    session.answer(case.choice)
                row, col, prompt = case.prompt[:3]
                wait_prompt(linux, row, col, prompt, what="the %s prompt" % case.name)
                self.same_screen(linux, windows, "the %s screen" % case.name)
                refused = case.refused[-1]
                for session in (linux, windows):
                    session.answer(refused)
                wait_prompt(linux, row, col, prompt + " " * case.blanked,
                            what="the blanked answer")
                self.same_screen(linux, windows, "the %s screen after %r" % (case.name, refused))
                for session in (linux, windows):
                    session.answer(case.accepted)
                menu = wait_action_menu(linux)
                self.same_screen(linux, windows, "the action menu of %s" % case.table)
                for session in (linux, windows):
                    session.answer("1")
                linux.wait(lambda s: cells(s) != cells(menu), "the first page of %s" % case.table)
                self.same_screen(linux, windows, "the first page of %s" % case.table)

    def test_answer_5_ends_with_status_0_and_gives_the_console_back(self):
        windows = self.start_windows()
        windows.wait(lambda s: s.find("PREMERE UN TASTO") is not None, "the title screen",
                     timeout=WINDOWS_TIMEOUT)
        windows.keys("Space")
        wait_main_menu(windows)
        windows.answer("5")
        self.assertEqual(windows.wait_exit(timeout=WINDOWS_TIMEOUT), 0, windows.stderr())
        screen = windows.wait(lambda s: s.find(harness.END_MARK) is not None, "the shell's mark")
        self.assertFalse(screen.alternate, "the normal screen is back")
        self.assertTrue(screen.cursor[2], "the cursor is shown again")


class ConsoleTest(WindowsCase):
    """The console's size and the break request."""

    def test_a_window_smaller_than_80x25_shows_the_notice_as_on_linux(self):
        linux = self.start(self.yearbook, binary=harness.LINUX_BINARY, width=70, height=20)
        windows = self.start(self.yearbook, binary=WINE_RUN, width=70, height=20,
                             args=[os.path.join(self.yearbook, "annuario.exe")],
                             environment={"WINEPREFIX": os.environ["WINEPREFIX"]})
        notice = "Il terminale deve avere almeno 80x25 caratteri (ora 70x20)"
        expected = linux.wait(lambda s: s.find(notice) is not None, "the notice")
        seen = windows.wait(lambda s: s.find(notice) is not None, "the notice",
                            timeout=WINDOWS_TIMEOUT)
        self.assertEqual(seen.find(notice), expected.find(notice))

    def test_a_refused_code_sounds_a_tone(self):
        windows = self.start_windows()
        to_main_menu_within(windows, WINDOWS_TIMEOUT)
        windows.answer("3")
        windows.wait(lambda s: s.find(harness.REGION_PROMPT) is not None, "the region screen")
        before = windows.bells()
        windows.answer("99")
        windows.wait_bells(before + 1, timeout=WINDOWS_TIMEOUT)

    def test_ctrl_c_ends_the_program_at_its_next_text(self):
        windows = self.start_windows()
        to_main_menu_within(windows, WINDOWS_TIMEOUT)
        windows.keys("C-c")
        windows.type("9")
        time.sleep(0.5)
        self.assertFalse(windows.ended(), "a break waits for the next text")
        windows.keys("Enter")  # the wrong-code message is the next text
        self.assertEqual(windows.wait_exit(timeout=WINDOWS_TIMEOUT), 0, windows.stderr())
        screen = windows.wait(lambda s: s.find(harness.END_MARK) is not None, "the shell's mark")
        self.assertIsNone(screen.find("CODICE SBAGLIATO"))


class CommandLineTest(WindowsCase):
    """Arguments in any language, and the options that need no console."""

    def test_a_yearbook_folder_named_in_any_language(self):
        folder = os.path.join(self.tmp, "Città di Forlì ☺")
        shutil.copytree(self.yearbook, folder)
        # With --dati, and alone, as a folder dropped on the program gives it.
        for args in (["--dati", folder], [folder]):
            with self.subTest(args=args):
                windows = self.start(self.tmp, binary=WINE_RUN,
                                     args=[os.path.join(self.yearbook, "annuario.exe")] + args,
                                     environment={"WINEPREFIX": os.environ["WINEPREFIX"]})
                to_main_menu_within(windows, WINDOWS_TIMEOUT)
                windows.close()

    def test_a_refused_line_is_the_linux_refusal_and_creates_nothing(self):
        exe = os.path.join(self.yearbook, "annuario.exe")
        folder = self.folder("refused")
        for args in (["--hepl"], ["--esporta", "tutto", "--dati", self.yearbook],
                     ["Forlì ☺"]):
            with self.subTest(args=args):
                linux = subprocess.run([harness.LINUX_BINARY] + args, cwd=folder,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, timeout=30)
                windows = subprocess.run([WINE_RUN, exe] + args, cwd=folder,
                                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, timeout=60,
                                         env=dict(os.environ, WINEDEBUG="-all"))
                self.assertEqual((windows.returncode, windows.stdout, windows.stderr),
                                 (2, b"", linux.stderr))
                self.assertTrue(linux.stderr.endswith(b"; per l'aiuto: annuario --help\n"))
                self.assertEqual(os.listdir(folder), [])

    def test_an_export_is_the_linux_export(self):
        exe = os.path.join(self.yearbook, "annuario.exe")
        for name, run in (("linux", [harness.LINUX_BINARY]), ("windows", [WINE_RUN, exe])):
            folder = self.folder("export-" + name)
            done = subprocess.run(run + ["--dati", self.yearbook, "--esporta", "tutto", "tabelle"],
                                  cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=120)
            self.assertEqual(done.returncode, 0, done.stderr)
        tables = sorted(os.listdir(os.path.join(self.tmp, "export-linux", "tabelle")))
        self.assertEqual(sorted(os.listdir(os.path.join(self.tmp, "export-windows", "tabelle"))),
                         tables)
        for table in tables:
            with open(os.path.join(self.tmp, "export-linux", "tabelle", table), "rb") as a, \
                    open(os.path.join(self.tmp, "export-windows", "tabelle", table), "rb") as b:
                self.assertEqual(b.read(), a.read(), table)

    def test_version_and_help(self):
        exe = os.path.join(self.yearbook, "annuario.exe")
        version = subprocess.run([WINE_RUN, exe, "--version"], stdout=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, timeout=60)
        # The zip's folder is annuario-VERSION-windows-x64.
        number = os.path.basename(self.yearbook).split("-")[1]
        self.assertEqual(version.stdout, ("annuario %s\n" % number).encode())
        usage = subprocess.run([WINE_RUN, exe, "--help"], stdout=subprocess.PIPE,
                               stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(usage.returncode, 0)
        self.assertIn("la stampante predefinita di Windows", usage.stdout.decode("utf-8"))


class OwnWindowTest(WindowsCase):
    """Under Wine the program has a console of its own, as after a double-click on Windows."""

    def test_a_start_up_message_stays_on_screen_until_a_key(self):
        missing = os.path.join(self.tmp, "nessuna")
        env = {"WINEPREFIX": os.environ["WINEPREFIX"], "WINEDEBUG": "-all"}
        # Standard error on the console, as in a window that Windows opened.
        windows = self.start(self.yearbook, binary=WINE_RUN, shell="exec 2>&1",
                             args=[os.path.join(self.yearbook, "annuario.exe"), "--dati", missing],
                             environment=env)
        windows.wait(lambda s: s.find("Premere un tasto per chiudere la finestra.") is not None,
                     "the message and the request for a key", timeout=WINDOWS_TIMEOUT)
        self.assertIsNotNone(windows.last.find("impossibile entrare nella cartella"))
        time.sleep(0.5)
        self.assertFalse(windows.ended(), "the window stays until a key is pressed")
        windows.keys("Space")
        self.assertEqual(windows.wait_exit(timeout=WINDOWS_TIMEOUT), 2)


class PrintingTest(WindowsCase):
    """Printouts of the Windows program."""

    def print_national(self, session: harness.Session, timeout: float):
        """From the title screen: the national table printed and viewed, then the main menu."""
        to_main_menu_within(session, timeout)
        print_national_from_main_menu(session, timeout)

    def test_a_printout_to_a_file_is_the_linux_printout_byte_for_byte(self):
        outputs = {}
        for name in ("linux", "windows"):
            printer = os.path.join(self.folder("printer-" + name), "stampa.prn")
            session = self.start_linux(printer) if name == "linux" else \
                self.start_windows(printer)
            self.print_national(session, WINDOWS_TIMEOUT)
            session.answer("5")
            self.assertEqual(session.wait_exit(timeout=WINDOWS_TIMEOUT), 0, session.stderr())
            with open(printer, "rb") as f:
                outputs[name] = f.read()
        self.assertGreater(len(outputs["linux"]), 83 * 80)
        self.assertEqual(outputs["windows"], outputs["linux"])

    def test_a_printout_to_a_port_reaches_the_device(self):
        # Wine's LPT9 is the file that the prefix's dosdevices/lpt9 names.
        port = os.path.join(self.folder("port"), "lpt9.out")
        open(port, "wb").close()
        link = os.path.join(os.environ["WINEPREFIX"], "dosdevices", "lpt9")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(port, link)
        self.addCleanup(os.remove, link)
        session = self.start_windows("LPT9")
        self.print_national(session, WINDOWS_TIMEOUT)
        session.answer("5")
        self.assertEqual(session.wait_exit(timeout=WINDOWS_TIMEOUT), 0, session.stderr())
        with open(port, "rb") as f:
            printed = f.read()
        with open(os.path.join(self.yearbook, "N061"), "rb") as f:
            first_line = f.read().split(b"\r\n")[0]
        self.assertTrue(printed.startswith(b"\r\n" + first_line + b"\r\n"), printed[:200])

    def test_a_command_that_fails_tells_why_once_the_program_ends(self):
        session = self.start_windows("|echo coda sconosciuta 1>&2 & exit 1")
        to_main_menu_within(session, WINDOWS_TIMEOUT)
        print_national_from_main_menu(session, WINDOWS_TIMEOUT)
        self.assertEqual(session.stderr(), "")
        session.answer("5")
        self.assertEqual(session.wait_exit(timeout=WINDOWS_TIMEOUT), 0, session.stderr())
        self.assertEqual(session.stderr(),
                         "annuario: la stampa di N061 non è riuscita: coda sconosciuta\n")

    def test_an_unknown_printer_is_not_ready_and_the_view_follows(self):
        session = self.start_windows("@Nessuna stampante con questo nome")
        to_main_menu_within(session, WINDOWS_TIMEOUT)
        session.answer("1")
        wait_action_menu(session)
        session.answer("3")
        message = " STAMPA NON RIUSCITA: STAMPANTE NON PRONTA - PREMERE UN TASTO "
        session.wait_text(25, 1, message, timeout=WINDOWS_TIMEOUT)
        session.keys("Space")
        session.wait(lambda s: s.find("Dati NAZIONALI") is not None, "the view of the table")

    def test_diocesi_lists_the_same_lines(self):
        exe = os.path.join(self.yearbook, "annuario.exe")
        for words in (["roma"], ["trinita"], ["cava", "tirreni"], ["49"]):
            linux = subprocess.run([harness.LINUX_BINARY, "--dati", self.yearbook, "--diocesi"] +
                                   words, stdout=subprocess.PIPE, timeout=30)
            windows = subprocess.run([WINE_RUN, exe, "--dati", self.yearbook, "--diocesi"] + words,
                                     stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                     timeout=60)
            self.assertEqual(windows.returncode, 0, words)
            self.assertEqual(windows.stdout, linux.stdout, words)
            if words == ["roma"]:
                self.assertIn(b" 83 Roma\n", windows.stdout)


def to_main_menu_within(session: harness.Session, timeout: float):
    """Waits for the title screen, presses a key and waits for the main menu."""
    session.wait(lambda s: s.find("PREMERE UN TASTO") is not None, "the title screen",
                 timeout=timeout)
    session.keys("Space")
    wait_main_menu(session)


def print_national_from_main_menu(session: harness.Session, timeout: float):
    """From the main menu: answer 1, then 3 (print and view), then the pages to the main menu."""
    session.answer("1")
    wait_action_menu(session)
    session.answer("3")
    walk_to_main_menu(session, timeout)


def walk_to_main_menu(session: harness.Session, timeout: float):
    """Turns the pages of a table until the main menu is back."""
    deadline = time.monotonic() + timeout
    while True:
        screen = session.screen()
        if screen.text(1, 34, 8) == "MARENSIO" and screen.find("(1-2-3-4-5)") is not None:
            return
        if time.monotonic() > deadline:
            raise AssertionError("the main menu did not come back:\n" + screen.dump())
        if screen.find("SCELTA") is None:
            session.keys("Space")
        time.sleep(0.3)


class SpoolerTest(print_service.OwnScheduler, WindowsCase):
    """Printouts through Wine's print spooler to a private CUPS scheduler."""

    also_needed = (("gs", "ghostscript"),)

    def setUp(self):
        if self.service is None:
            harness.missing_part(self, self.reason)
        super().setUp()

    def test_two_printouts_are_two_documents_holding_every_line_of_the_table(self):
        self.service.add_queue("ufficio", default=True)
        session = self.start_windows(printer="", environment=dict(self.service.env))
        to_main_menu_within(session, WINDOWS_TIMEOUT)
        for _ in range(2):
            print_national_from_main_menu(session, 60)
        session.answer("5")
        self.assertEqual(session.wait_exit(timeout=WINDOWS_TIMEOUT), 0, session.stderr())
        documents = self.service.wait_documents("ufficio", 2, timeout=60)
        self.assertEqual(len(documents), 2)
        with open(os.path.join(self.yearbook, "N061"), "rb") as f:
            table = [line for line in f.read().decode("cp437").split("\r\n") if line.strip()]
        for number, document in enumerate(documents, 1):
            text = extracted_text(document, self.folder("job%d" % number))
            words = " ".join(text.split())
            place = 0
            for line in table:
                wanted = " ".join(line.split())
                found = words.find(wanted, place)
                self.assertGreaterEqual(found, 0, "job %d lacks, in order, the line %r; its text:"
                                        "\n%s" % (number, line, text[:3000]))
                place = found + len(wanted)


def extracted_text(document: bytes, folder: str) -> str:
    """Returns the text that Ghostscript's txtwrite finds in a PostScript or PDF job."""
    job = os.path.join(folder, "job")
    with open(job, "wb") as f:
        f.write(document)
    out = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                          "-sOutputFile=-", job], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=120)
    return out.stdout.decode("utf-8", "replace")
