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
import threading
import time
import zipfile
from xml.etree import ElementTree

import fixtures
import harness
import print_service
import test_screens
import workbooks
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

    # How the program draws on the console, forced (ANNUARIO_CONSOLE): Wine's console in a tmux
    # pane passes sequences on to the pane but never answers the program's question about them,
    # which would choose the cells.
    console_output = "sequenze"

    def wine_environment(self, extra=None):
        """Returns the environment of a Windows program under the run's Wine."""
        env = {"WINEPREFIX": os.environ["WINEPREFIX"], "WINEDEBUG": "-all",
               "ANNUARIO_CONSOLE": self.console_output}
        env.update(extra or {})
        return env

    def setUp(self):
        super().setUp()
        if not os.environ.get("WINEPREFIX"):
            self.skipTest("WINEPREFIX is not set (tools/windows-tests.sh sets it)")
        self.yearbook = package_folder()

    def start_windows(self, printer=None, environment=None, args=()):
        """Starts annuario.exe under Wine in the zip's folder."""
        return self.start(self.yearbook, printer=printer, binary=WINE_RUN,
                          args=[os.path.join(self.yearbook, "annuario.exe")] + list(args),
                          environment=self.wine_environment(environment))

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
                             environment=self.wine_environment())
        notice = "Il terminale deve avere almeno 80x25 caratteri (ora 70x20)"
        expected = linux.wait(lambda s: s.find(notice) is not None, "the notice")
        seen = windows.wait(lambda s: s.find(notice) is not None, "the notice",
                            timeout=WINDOWS_TIMEOUT)
        self.assertEqual(seen.find(notice), expected.find(notice))
        # Ctrl+C at the notice ends the program, as on Linux.
        windows.keys("C-c")
        self.assertEqual(windows.wait_exit(timeout=WINDOWS_TIMEOUT), 0, windows.stderr())

    def test_a_larger_window_shows_the_picture_in_its_middle_as_on_linux(self):
        width, height = 101, 30
        linux = self.start(self.yearbook, binary=harness.LINUX_BINARY, width=width,
                           height=height)
        windows = self.start(self.yearbook, binary=WINE_RUN, width=width, height=height,
                             args=[os.path.join(self.yearbook, "annuario.exe")],
                             environment=self.wine_environment())
        title = lambda s: s.picture().text(22, 23, len(harness.TITLE_KEY_TEXT)) == \
            harness.TITLE_KEY_TEXT
        expected = linux.wait(title, "the title screen")
        try:
            windows.wait(lambda s: title(s) and cells(s.picture()) == cells(expected.picture()),
                         "the title screen", timeout=WINDOWS_TIMEOUT)
        except AssertionError:
            self.fail("the title screen differs:\n%s\nWindows:\n%s" % (
                differences(expected.picture(), windows.last.picture()), windows.last.dump()))
        screen = windows.last
        top, left = (height - 25) // 2, (width - 80) // 2
        for row in range(1, height + 1):
            for col in range(1, width + 1):
                if not (top < row <= top + 25 and left < col <= left + 80):
                    cell = screen.cell(row, col)
                    self.assertEqual((cell.ch, cell.bg), (" ", harness.BLACK),
                                     "row %d, column %d" % (row, col))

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


class CellScreensTest(ScreensTest):
    """The same screens drawn as the console's cells, the way of a console that shows sequences
    as text (Windows before 10, its legacy console, Wine's window console)."""

    console_output = "celle"


class CellConsoleTest(ConsoleTest):
    """The console's size and the break request, drawn as cells."""

    console_output = "celle"


class WindowConsole:
    """Wine's own console window on a virtual X display of its own (Xvfb), holding one program;
    its screen read back from the console's buffer by the cross-built console reader, its keys
    sent with xdotool. Ended, with the display, by `close`."""

    def __init__(self, case: "WindowConsoleTest", args, folder: str):
        self.case = case
        self.out = os.path.join(case.tmp, "console-%d.txt" % case.runs)
        case.runs += 1
        # The display's number comes on the pipe that -displayfd names, once it takes clients.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.xvfb.kill()
            self.xvfb.wait()
            raise AssertionError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number, WINEDEBUG="-all", LANG="C.UTF-8")
        self.env.pop("ANNUARIO_CONSOLE", None)
        self.wine = os.environ.get("ANNUARIO_WINE", "/usr/lib/wine/wine64")
        # On a Wine desktop of its own, drawn on this display: the prefix's default desktop
        # belongs to the first program of the run, started with no display.
        desktop = "/desktop=annuario-%d-%d,1024x768" % (os.getpid(), case.runs)
        self.console = subprocess.Popen([self.wine, "explorer", desktop, "wineconsole"] +
                                        list(args), cwd=folder, env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.window = None
        self.program = args[0]

    def read(self, program: str):
        """Returns the console's buffer as (cursor, lines, attributes) while `program` runs in
        it, or None when it cannot be read (yet)."""
        if os.path.exists(self.out):
            os.remove(self.out)
        done = subprocess.run([self.wine, console_reader(), program, "Z:" + self.out.replace(
            "/", "\\")], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, timeout=60)
        if done.returncode != 0 or not os.path.exists(self.out):
            return None
        with open(self.out, encoding="utf-8") as f:
            lines = f.read().split("\n")
        _, row, col, shown = lines[0].split()
        cursor = (int(row), int(col)) if shown == "1" else None
        attributes = [[int(line[i:i + 2], 16) for i in range(0, 160, 2)] for line in lines[26:51]]
        return cursor, lines[1:26], attributes

    def wait(self, predicate, what: str, program: str = "annuario.exe"):
        """Reads the buffer until `predicate` holds for it; returns it."""
        deadline = time.monotonic() + WINDOWS_TIMEOUT
        seen = None
        while True:
            seen = self.read(program) or seen
            if seen is not None and predicate(seen):
                return seen
            if time.monotonic() > deadline:
                raise AssertionError("the console window never showed %s; it showed:\n%s" % (
                    what, "\n".join(seen[1]) if seen else "nothing"))
            time.sleep(0.2)

    def keys(self, *keys: str):
        """Sends X key names (space, Return, 5) to the console window."""
        if self.window is None:
            # The window that the program's title names.
            deadline = time.monotonic() + WINDOWS_TIMEOUT
            while self.window is None:
                found = subprocess.run(["xdotool", "search", "--name", "^ANNUARIO 2006$"],
                                       env=self.env, stdout=subprocess.PIPE,
                                       timeout=30).stdout.split()
                if found:
                    self.window = found[0]
                elif time.monotonic() > deadline:
                    raise AssertionError("no console window titled ANNUARIO 2006")
                else:
                    time.sleep(0.2)
        subprocess.run(["xdotool", "key", "--window", self.window] + list(keys), env=self.env,
                       check=True, timeout=30)

    def wait_exit(self):
        """Waits for the console window to close with its program, and its desktop."""
        self.console.wait(timeout=WINDOWS_TIMEOUT)

    def close(self):
        """Ends the console (if still open) and the display."""
        if self.console.poll() is None:
            subprocess.run([self.wine, "taskkill", "/f", "/im", self.program], env=self.env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            try:
                self.console.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.console.kill()
                self.console.wait()
        self.xvfb.terminate()
        self.xvfb.wait()


def console_reader() -> str:
    """Returns the console reader of the Windows build, beside the Windows program."""
    return os.path.join(os.path.dirname(harness.BINARY), "console_reader.exe")


def window_cells(buffer):
    """The console buffer's cells as they look, in the form of `cells`: each attribute byte's
    foreground, background and bright background (the blink bit); a blank's background only."""
    _, lines, attributes = buffer
    return [[(ch, None, a >> 4 & 7, False) if ch == " " else (ch, a & 15, a >> 4 & 7, bool(a & 0x80))
             for ch, a in zip(lines[r], attributes[r])] for r in range(25)]


class WindowConsoleTest(WindowsCase):
    """The program in Wine's own console window, which shows sequences as text: it finds so by
    itself and draws as cells, which must be those of the Linux screens."""

    def setUp(self):
        super().setUp()
        for program, package in (("Xvfb", "xvfb"), ("xdotool", "xdotool")):
            if shutil.which(program) is None:
                harness.missing_part(self, "%s is missing (Debian package %s)" % (program, package))
        if not os.path.exists(console_reader()):
            self.fail("no console reader beside %s (the Windows build makes it)" % harness.BINARY)

    def open(self, *args) -> WindowConsole:
        window = WindowConsole(self, args, self.yearbook)
        self.addCleanup(window.close)
        return window

    def same_screen(self, linux: harness.Session, window: WindowConsole, what: str):
        """Waits until the console window's buffer holds the Linux pane's screen, cell by cell,
        with the cursor shown or hidden as there (and in its place when shown)."""
        expected = linux.screen()
        want = cells(expected)
        try:
            window.wait(lambda b: window_cells(b) == want and b[0] == cursor(expected), what)
        except AssertionError as failure:
            self.fail("%s differs:\n%s\nLinux:\n%s" % (what, failure, expected.dump()))

    def test_title_menu_national_pages_and_a_diocese_match_the_linux_screens(self):
        linux = self.start_linux()
        window = self.open("annuario.exe")
        wait_title(linux)
        self.same_screen(linux, window, "the title screen")
        linux.keys("Space")
        window.keys("space")
        wait_main_menu(linux)
        self.same_screen(linux, window, "the main menu")
        linux.answer("1")
        window.keys("1", "Return")
        wait_action_menu(linux)
        linux.answer("1")
        window.keys("1", "Return")
        previous = None
        for page in ("first", "second", "third", "fourth", "text"):
            screen = linux.wait(lambda s: previous is None or cells(s) != cells(previous),
                                "the %s page" % page)
            self.same_screen(linux, window, "the national table's %s page" % page)
            previous = screen
            linux.keys("Space")
            window.keys("space")
        wait_main_menu(linux)
        diocese = [case for case in test_screens.CODE_SCREENS if case.name == "diocese"][0]
        linux.answer(diocese.choice)
        window.keys(diocese.choice, "Return")
        row, col, prompt = diocese.prompt[:3]
        wait_prompt(linux, row, col, prompt, what="the diocese prompt")
        self.same_screen(linux, window, "the diocese screen")
        linux.answer(diocese.accepted)
        window.keys(*diocese.accepted, "Return")
        wait_action_menu(linux)
        self.same_screen(linux, window, "the action menu of %s" % diocese.table)
        linux.answer("5")
        window.keys("5", "Return")
        window.wait_exit()

    def test_diocesi_writes_accented_names_to_the_console(self):
        window = self.open("cmd.exe", "/k", "annuario.exe --diocesi trinit")
        window.wait(lambda b: any("SS. Trinità Di Cava Dè Tirreni" in line for line in b[1]),
                    "the diocese's name with its accents", program="cmd.exe")


class ZipTest(WindowsCase):
    """What the zip holds: the program and LEGGIMI.txt first, texts a Windows editor shows
    right, the manual with every diocese, and a program that says what it is."""

    def zip_path(self) -> str:
        return os.path.join(os.path.dirname(harness.BINARY), os.path.basename(self.yearbook) +
                            ".zip")

    def test_the_program_and_leggimi_come_first(self):
        with zipfile.ZipFile(self.zip_path()) as z:
            names = [os.path.basename(n) for n in z.namelist()]
        self.assertEqual(names[:3], ["annuario.exe", "LEGGIMI.txt", "MANUALE.txt"])
        self.assertEqual(sorted(names[3:]), sorted(
            n for n in os.listdir(self.yearbook) if n not in names[:3]))

    def test_the_texts_have_a_mark_windows_line_ends_and_leggimi_79_columns_at_most(self):
        # The manual is set in 78 columns; only its examples of messages, quoted whole, are
        # longer.
        for name in ("LEGGIMI.txt", "MANUALE.txt"):
            with open(os.path.join(self.yearbook, name), "rb") as f:
                data = f.read()
            self.assertTrue(data.startswith(b"\xef\xbb\xbf"), name)
            self.assertNotIn(b"\r\r", data, name)
            self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), name)
            self.assertTrue(data.endswith(b"\r\n"), name)
            lines = data[3:].decode("utf-8").split("\r\n")
            if name == "LEGGIMI.txt":
                long_lines = [(n, line) for n, line in enumerate(lines, 1) if len(line) > 79]
                self.assertEqual(long_lines, [], name)

    def test_the_manual_lists_every_diocese_as_the_program_does(self):
        listed = subprocess.run([harness.LINUX_BINARY, "--dati", self.yearbook, "--diocesi"],
                                stdout=subprocess.PIPE, check=True,
                                timeout=30).stdout.decode("utf-8").splitlines()
        self.assertEqual(len(listed), 226)
        with open(os.path.join(self.yearbook, "MANUALE.txt"), encoding="utf-8-sig") as f:
            manual = [line.strip() for line in f.read().split("\n")]
        place = 0
        for line in listed:
            self.assertIn(line.strip(), manual[place:], "the manual lacks, in order, " + line)
            place = manual.index(line.strip(), place) + 1

    def test_the_program_carries_its_version_manifest_and_windows_7_subsystem(self):
        exe = os.path.join(self.yearbook, "annuario.exe")
        headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], check=True,
                                 stdout=subprocess.PIPE, timeout=60).stdout.decode()
        self.assertRegex(headers, r"MajorSubsystemVersion\s+6\n")
        self.assertRegex(headers, r"MinorSubsystemVersion\s+1\n")
        self.assertRegex(headers, r"Subsystem\s+00000003\s+\(Windows CUI\)")
        # The resource types: icon (3), icon group (14), version (16), manifest (24).
        types = set(re.findall(r"^\S+\s+Entry: ID: 0x0000(\w\w), Value: 0x8", headers, re.M))
        self.assertTrue({"03", "0e", "10", "18"} <= types, headers[-3000:])
        with open(exe, "rb") as f:
            data = f.read()
        number = os.path.basename(self.yearbook).split("-")[1]
        for key, value in (("ProductName", "annuario"), ("ProductVersion", number),
                           ("FileVersion", number)):
            entry = (key + "\0").encode("utf-16-le")
            at = data.find(entry)
            self.assertGreaterEqual(at, 0, key)
            # The value follows the key, after the padding to four bytes.
            rest = data[at + len(entry):at + len(entry) + 200].lstrip(b"\0")
            self.assertTrue(rest.startswith((value + "\0").encode("utf-16-le")), (key, rest[:40]))
        self.assertIn("Consultazione e stampa delle tabelle".encode("utf-16-le"), data)
        start, end = data.find(b"<assembly"), data.find(b"</assembly>")
        manifest = ElementTree.fromstring(data[start:end + len(b"</assembly>")])
        levels = [e.get("level") for e in manifest.iter()
                  if e.tag.endswith("requestedExecutionLevel")]
        self.assertEqual(levels, ["asInvoker"])
        self.assertEqual(len([e for e in manifest.iter() if e.tag.endswith("supportedOS")]), 4)
        self.assertEqual([e.text for e in manifest.iter() if e.tag.endswith("activeCodePage")],
                         ["UTF-8"])


class LeggimiTest(WindowsCase):
    """Every example of LEGGIMI.txt, tried as a Windows user would."""

    # The examples, as LEGGIMI.txt shows them (indented by six spaces).
    EXAMPLES = [
        "annuario",
        "annuario --dati C:\\Annuari\\2006",
        "annuario C:\\Annuari\\2006",
        "annuario --diocesi roma",
        "annuario --help",
        "set ANNUARIO_CONSOLE=celle",
        "annuario --esporta diocesi:42 > napoli.csv",
        "annuario --esporta tutto C:\\tabelle",
        "annuario --esporta tutto C:\\dati --formato lungo",
        "annuario --esporta tutto C:\\sito --formato html",
        "annuario --esporta tutto C:\\fogli --formato xlsx",
        "annuario --esporta diocesi:42 --formato xlsx > napoli.xlsx",
        "set ANNUARIO_PRINTER=@Stampante ufficio",
        "set ANNUARIO_PRINTER=C:\\stampe\\ultima.txt",
        "annuario",
    ]

    def drive_c(self, *parts) -> str:
        """Returns a folder of the prefix's C: drive, made for the test and taken away after."""
        path = os.path.join(os.environ["WINEPREFIX"], "drive_c", parts[0])
        self.assertFalse(os.path.exists(path), path + " is there already")
        self.addCleanup(shutil.rmtree, path, True)
        path = os.path.join(path, *parts[1:])
        os.makedirs(path)
        return path

    def test_the_examples_are_those_tried_here(self):
        with open(os.path.join(self.yearbook, "LEGGIMI.txt"), encoding="utf-8-sig") as f:
            shown = [line[6:].rstrip("\r\n") for line in f if line.startswith("      ") and
                     line[6] != " "]
        self.assertEqual(shown, self.EXAMPLES)

    def test_a_yearbook_in_another_folder(self):
        folder = self.drive_c("Annuari", "2006")
        for name in os.listdir(self.yearbook):
            if not name.endswith((".exe", ".txt")):
                shutil.copy(os.path.join(self.yearbook, name), folder)
        for args in (["--dati", "C:\\Annuari\\2006"], ["C:\\Annuari\\2006"]):
            windows = self.start_windows(args=args)
            to_main_menu_within(windows, WINDOWS_TIMEOUT)
            windows.answer("5")
            self.assertEqual(windows.wait_exit(timeout=WINDOWS_TIMEOUT), 0, windows.stderr())

    def test_the_commands_that_write_text(self):
        exe = os.path.join(self.yearbook, "annuario.exe")
        for args in (["--diocesi", "roma"], ["--help"]):
            done = subprocess.run([WINE_RUN, exe] + args, cwd=self.yearbook, timeout=60,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
            self.assertEqual(done.returncode, 0, args)
            self.assertTrue(done.stdout.endswith(b"\n") and len(done.stdout) > 20, done.stdout)

    def test_the_exports(self):
        exe = os.path.join(self.yearbook, "annuario.exe")
        tables, data = self.drive_c("tabelle"), self.drive_c("dati")
        site, sheets = self.drive_c("sito"), self.drive_c("fogli")
        run = dict(cwd=self.yearbook, timeout=120, stdin=subprocess.DEVNULL,
                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        one = subprocess.run([WINE_RUN, exe, "--esporta", "diocesi:42"], **run)
        self.assertEqual((one.returncode, one.stderr), (0, b""))
        self.assertTrue(one.stdout.startswith(b"\xef\xbb\xbfANNUARIO 2006"), one.stdout[:80])
        for args, folder, names in ((["C:\\tabelle"], tables, 239),
                                    (["C:\\dati", "--formato", "lungo"], data, 2),
                                    (["C:\\sito", "--formato", "html"], site, 242)):
            done = subprocess.run([WINE_RUN, exe, "--esporta", "tutto"] + args, **run)
            self.assertEqual((done.returncode, done.stderr), (0, b""), args)
            self.assertEqual(len(os.listdir(folder)), names, args)
        self.assertEqual(sorted(os.listdir(data)), ["annuario.csv", "datapackage.json"])
        self.assertIn("indice.csv", os.listdir(tables))
        self.assertIn("index.html", os.listdir(site))
        done = subprocess.run([WINE_RUN, exe, "--esporta", "tutto", "C:\\fogli", "--formato",
                               "xlsx"], **run)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(os.listdir(sheets), ["annuario.xlsx"])
        # One table's workbook, on standard output redirected to a file.
        one = subprocess.run([WINE_RUN, exe, "--esporta", "diocesi:42", "--formato", "xlsx"],
                             **run)
        self.assertEqual((one.returncode, one.stderr), (0, b""))
        self.assertTrue(one.stdout.startswith(b"PK\x03\x04"), one.stdout[:80])

    def test_the_cells_forced(self):
        windows = self.start_windows(environment={"ANNUARIO_CONSOLE": "celle"})
        to_main_menu_within(windows, WINDOWS_TIMEOUT)

    def test_a_printout_to_a_file_gives_the_file_of_the_printout(self):
        # The Windows printer by its name is the spooler's: SpoolerTest prints there.
        folder = self.drive_c("stampe")
        linux_file = os.path.join(self.folder("linux"), "stampa.prn")
        for session in (self.start_linux(linux_file),
                        self.start_windows("C:\\stampe\\ultima.txt")):
            to_main_menu_within(session, WINDOWS_TIMEOUT)
            print_national_from_main_menu(session, WINDOWS_TIMEOUT)
            session.answer("5")
            self.assertEqual(session.wait_exit(timeout=WINDOWS_TIMEOUT), 0, session.stderr())
        with open(linux_file, "rb") as a, open(os.path.join(folder, "ultima.txt"), "rb") as b:
            self.assertEqual(b.read(), a.read())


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
                                     environment=self.wine_environment())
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
        # Each form into a folder of its own (the web edition too), and one table of the long form on
        # standard output.
        runs = (("tabelle", ["--esporta", "tutto", "tabelle"]),
                ("lungo", ["--esporta", "tutto", "lungo", "--formato", "lungo"]),
                ("virgole", ["--esporta", "tutto", "virgole", "--formato", "lungo",
                             "--separatore", ","]),
                ("sito", ["--esporta", "tutto", "sito", "--formato", "html"]))
        for name, run in (("linux", [harness.LINUX_BINARY]), ("windows", [WINE_RUN, exe])):
            folder = self.folder("export-" + name)
            for _, args in runs:
                done = subprocess.run(run + ["--dati", self.yearbook] + args, cwd=folder,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
            one = subprocess.run(run + ["--dati", self.yearbook, "--esporta", "diocesi:49",
                                        "--formato", "lungo"], cwd=folder,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=120)
            self.assertEqual(one.returncode, 0, one.stderr)
            with open(os.path.join(folder, "D0649-lungo.csv"), "wb") as f:
                f.write(one.stdout)
        for form, _ in runs:
            linux = os.path.join(self.tmp, "export-linux", form)
            windows = os.path.join(self.tmp, "export-windows", form)
            files = sorted(os.listdir(linux))
            self.assertEqual(sorted(os.listdir(windows)), files, form)
            for name in files:
                with open(os.path.join(linux, name), "rb") as a, \
                        open(os.path.join(windows, name), "rb") as b:
                    self.assertEqual(b.read(), a.read(), os.path.join(form, name))
        with open(os.path.join(self.tmp, "export-linux", "D0649-lungo.csv"), "rb") as a, \
                open(os.path.join(self.tmp, "export-windows", "D0649-lungo.csv"), "rb") as b:
            self.assertEqual(b.read(), a.read(), "one table of the long form")

    def test_the_workbook_is_the_linux_workbook_cell_for_cell(self):
        python = workbooks.openpyxl_python()
        if python is None:
            harness.missing_part(self, "openpyxl is missing (Debian package python3-openpyxl)")
        exe = os.path.join(self.yearbook, "annuario.exe")
        read = {}
        # The whole yearbook, into a folder whose name Windows' ANSI code page cannot spell,
        # and one table on standard output.
        for name, run in (("linux", [harness.LINUX_BINARY]), ("windows", [WINE_RUN, exe])):
            folder = self.folder("export-" + name)
            done = subprocess.run(run + ["--dati", self.yearbook, "--esporta", "tutto",
                                         "Città ☺", "--formato", "xlsx"],
                                  cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=120)
            self.assertEqual((done.returncode, done.stderr), (0, b""), name)
            self.assertEqual(os.listdir(os.path.join(folder, "Città ☺")), ["annuario.xlsx"])
            one = os.path.join(folder, "D0611.xlsx")
            with open(one, "wb") as out:
                done = subprocess.run(run + ["--dati", self.yearbook, "--esporta", "D0611",
                                             "--formato", "xlsx"], cwd=folder,
                                      stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.PIPE, timeout=120)
            self.assertEqual((done.returncode, done.stderr), (0, b""), name)
            read[name] = [workbooks.read_with_openpyxl(
                python, os.path.join(folder, path)) for path in ("Città ☺/annuario.xlsx", one)]
        for linux, windows in zip(read["linux"], read["windows"]):
            self.assertEqual([s.name for s in windows], [s.name for s in linux])
            for a, b in zip(linux, windows):
                self.assertEqual(b.cells, a.cells, a.name)
                self.assertEqual(b.links, a.links, a.name)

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
        # Standard error on the console, as in a window that Windows opened.
        windows = self.start(self.yearbook, binary=WINE_RUN, shell="exec 2>&1",
                             args=[os.path.join(self.yearbook, "annuario.exe"), "--dati", missing],
                             environment=self.wine_environment())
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

    def fifo_behind_lpt1(self) -> str:
        """Makes LPT1 of the run's Wine prefix a FIFO whose pipe is full, as a printer that is
        busy; returns its path. Its one reader's descriptor is closed after the test."""
        path = os.path.join(self.folder("lpt1"), "fifo")
        self.addCleanup(os.close, fixtures.stalled_fifo(path))
        link = os.path.join(os.environ["WINEPREFIX"], "dosdevices", "lpt1")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(path, link)
        self.addCleanup(os.remove, link)
        return path

    def test_a_slow_port_is_waited_for_and_gets_the_whole_printout(self):
        linux_file = os.path.join(self.folder("linux"), "stampa.prn")
        linux = self.start_linux(linux_file)
        fifo = self.fifo_behind_lpt1()
        windows = self.start_windows("LPT1")
        # The reader: the pipe's old bytes first, then 4 KB at a time with a pause, slower than
        # the printout is written, until the program has ended and the pipe is empty.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        got = bytearray()
        ended = threading.Event()

        def read_slowly():
            while True:
                try:
                    chunk = os.read(reader, 4096)
                except BlockingIOError:
                    chunk = None
                if chunk:
                    got.extend(chunk)
                elif ended.is_set():
                    return
                time.sleep(0.02)

        thread = threading.Thread(target=read_slowly)
        thread.start()
        try:
            for session in (linux, windows):
                self.print_national(session, WINDOWS_TIMEOUT)
                session.answer("5")
            self.assertEqual(windows.wait_exit(timeout=WINDOWS_TIMEOUT), 0, windows.stderr())
            self.assertEqual(linux.wait_exit(), 0, linux.stderr())
        finally:
            ended.set()
            thread.join()
        with open(linux_file, "rb") as f:
            printout = f.read()
        self.assertTrue(bytes(got).endswith(printout), "the port got %d bytes" % len(got))
        self.assertEqual(got[:-len(printout)].strip(b"x"), b"", "only the old bytes before it")

    def test_a_port_that_stops_is_not_ready_and_ctrl_c_ends_the_wait(self):
        # A port that takes nothing for 5 s is given up: the failed-printing message.
        self.fifo_behind_lpt1()
        windows = self.start_windows("LPT1")
        to_main_menu_within(windows, WINDOWS_TIMEOUT)
        windows.answer("1")
        wait_action_menu(windows)
        started = time.monotonic()
        windows.answer("3")
        message = " STAMPA NON RIUSCITA: STAMPANTE NON PRONTA - PREMERE UN TASTO "
        windows.wait_text(25, 1, message, timeout=40)
        self.assertGreaterEqual(time.monotonic() - started, 4.5, "the port must be waited for")
        windows.keys("Space")
        # Ctrl+C while it waits for the port again (the view's printout): the program ends,
        # long before the port would be given up.
        walk_to_main_menu(windows, WINDOWS_TIMEOUT)
        windows.answer("1")
        wait_action_menu(windows)
        windows.answer("3")
        time.sleep(1)
        windows.keys("C-c")
        asked = time.monotonic()
        self.assertEqual(windows.wait_exit(timeout=WINDOWS_TIMEOUT), 0, windows.stderr())
        self.assertLess(time.monotonic() - asked, 3.5, "Ctrl+C ends the wait for the port")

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
            every_line = f.read().decode("cp437").split("\r\n")
        with open(os.path.join(self.yearbook, "NT061"), "rb") as f:
            notes = f.read().decode("cp437").split("\r\n")
        table = [line for line in every_line + notes if line.strip()]
        openings = block_openings(every_line)
        self.assertTrue(openings, "the fixture's headers are not where expected")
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
            # Every block of the table fits on a page: each page after the first begins with
            # the rule above a block's header, then the header.
            pages = extracted_pages(document, self.folder("pages%d" % number))
            self.assertGreater(len(pages), 1, "the table fits on one page: no break is tried")
            for page, page_text in enumerate(pages[1:], 2):
                top = ["".join(line.split()) for line in page_text.splitlines() if line.strip()]
                self.assertTrue(len(top) > 1 and top[0] in openings and any(
                    top[1].startswith("\u2502" + "".join(words.split()))
                    for words in NATIONAL_HEADERS),
                    "job %d, page %d begins inside a block: %r" % (number, page, top[:2]))


def block_openings(table_lines):
    """The rules of a table's lines that stand directly above a block's header, without their
    blanks."""
    return {"".join(table_lines[i - 1].split()) for i, line in enumerate(table_lines)
            if any(line.startswith("\u2502 " + words) for words in NATIONAL_HEADERS)}


# The first words of the national table's four headers.
NATIONAL_HEADERS = ("Grado scolastico", "ALUNNI STRANIERI", "CLASSI per anno", "DOCENTI e personale")


def extracted_pages(document: bytes, folder: str) -> list:
    """Returns the text of each page of a PostScript or PDF job, as txtwrite finds it."""
    job = os.path.join(folder, "job")
    with open(job, "wb") as f:
        f.write(document)
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                    "-sOutputFile=" + os.path.join(folder, "page%d.txt"), job],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)
    pages = []
    while os.path.exists(os.path.join(folder, "page%d.txt" % (len(pages) + 1))):
        with open(os.path.join(folder, "page%d.txt" % (len(pages) + 1)), encoding="utf-8",
                  errors="replace") as f:
            pages.append(f.read())
    return pages


def extracted_text(document: bytes, folder: str) -> str:
    """Returns the text that Ghostscript's txtwrite finds in a PostScript or PDF job."""
    job = os.path.join(folder, "job")
    with open(job, "wb") as f:
        f.write(document)
    out = subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                          "-sOutputFile=-", job], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=120)
    return out.stdout.decode("utf-8", "replace")
