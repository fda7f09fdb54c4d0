"""End-to-end tests of printing: the bytes that reach a printer file, the failure message of a
printer that takes nothing or a file that reaches the file-size limit (and the view that follows
it), and a yearbook folder that stays untouched by a session that views and prints.

Data: the printer is the file, device or FIFO named by ANNUARIO_PRINTER, always outside the
yearbook folder; the FIFO cases keep their reader (or its absence) in the test process.
"""

import os
import subprocess
import sys
import time
import unittest

import fixtures
from harness import (ACTION_PROMPT, GREEN, RED, YELLOW, E2ECase, start_national_printout,
                     to_main_menu, wait_action_menu, wait_main_menu)
from test_viewer import TEXTS, full_view

CRLF = b"\r\n"


def encoded(lines):
    """Returns the code page 437 bytes of each line."""
    return [line.encode("cp437") for line in lines]


def failure_message(cause: str) -> str:
    """Returns the row-25 message of a failed printing."""
    return " STAMPA NON RIUSCITA: " + cause + " - PREMERE UN TASTO "


def file_size_limit(command: str) -> int:
    """Returns the file-size limit in bytes that the shell command `command` sets."""
    probe = "import resource; print(resource.getrlimit(resource.RLIMIT_FSIZE)[0])"
    proc = subprocess.run(["sh", "-c", '%s && exec "$0" -c "$1"' % command, sys.executable,
                           probe], stdout=subprocess.PIPE, check=True, text=True, timeout=10)
    return int(proc.stdout)


def walk_view(session, name: str = "N061"):
    """Goes through the five screens of the view of table `name` (83 lines, layout 0) and waits
    for the main menu."""
    for what, expected in full_view(name, 0):
        session.wait(lambda s: s.lines() == expected, what)
        session.keys("Space")
    wait_main_menu(session)


def printout(lines, texts) -> str:
    """Returns a whole printout of full-width table lines: the action menu's end-of-line, the
    data part, its end-of-line and the text part."""
    return "\r\n" + "\r\n".join(lines) + "\r\n" + "".join(t + "\r\n" for t in texts)


class PrintingTest(E2ECase):
    """What is printed, and what a failing printer shows."""

    def walk_national_view(self, session):
        """Goes through the five screens of the national table of 83 lines."""
        walk_view(session, "N061")

    def test_printouts_reach_the_printer_byte_for_byte(self):
        data = self.folder("yearbook")
        fixtures.write_register(data, {11: 2})
        national = fixtures.table_lines("N061", 83)
        fixtures.write_table(data, "N061", "NT061", national, TEXTS)
        # Lines of 30 characters share printed lines two by two; an empty line prints nothing.
        short = fixtures.table_lines("D0611", 20, width=30)
        short_file = short[:16] + [""] + short[16:]
        short_texts = ["Nota a, con virgola", "  rientrata", "", "\"tra virgolette\""]
        fixtures.write_table(data, "D0611", "DT0611", short_file, short_texts)
        s = self.start(data)
        start_national_printout(s)
        self.walk_national_view(s)
        # The hidden answer 2 prints and views as 3 does.
        s.answer("4")
        s.answer("11")
        wait_action_menu(s)
        s.answer("2")
        s.wait_text(2, 1, short[0])
        s.keys("Space")
        wait_main_menu(s)
        s.answer("5")
        self.assert_ended_cleanly(s)

        first = CRLF + CRLF.join(encoded(national)) + CRLF + \
            b"".join(t + CRLF for t in encoded(TEXTS))
        b = encoded(short)
        pairs = [b[i] + b[i + 1] for i in range(0, 20, 2)]
        second = CRLF + CRLF.join(pairs) + CRLF + b"".join(t + CRLF for t in encoded(short_texts))
        with open(s.printer, "rb") as f:
            printed = f.read()
        self.assertEqual(printed[:len(first)], first)
        self.assertEqual(printed[len(first):], second)

    def test_line_placement_at_the_edges(self):
        national = fixtures.table_lines("N061", 83)
        l79, l80 = fixtures.table_line("R061", 1), fixtures.table_line("R061", 4, width=80)
        a30, b30 = fixtures.table_line("R061", 2, width=30), fixtures.table_line("R061", 3, 30)
        views = full_view("N061", 0)
        cases = [
            # what, the main-menu answers, data lines, text lines (None: no text file), the
            # screens shown before the main menu, the expected printout
            ("a last line of 80 characters", ["3", "1"], [l79, a30, b30, l80], ["Nota"], [],
             [CRLF, l79, CRLF, a30 + b30, CRLF, l80, CRLF, CRLF, "Nota", CRLF]),
            ("no text file", ["1"], national, None, views[:4],
             [CRLF, CRLF.join(encoded(national))]),
            ("an empty data file", ["3", "1"], [], ["Nota", ""], [("black page", [""] * 25)],
             [CRLF, CRLF, "Nota", CRLF, CRLF]),
        ]
        for what, answers, lines, texts, screens, expected in cases:
            with self.subTest(what):
                data = self.folder("yearbook-%d" % len(os.listdir(self.tmp)))
                fixtures.write_register(data)
                name = "N061" if answers == ["1"] else "R061"
                fixtures.write_lines(os.path.join(data, name), lines)
                if texts is not None:
                    fixtures.write_lines(os.path.join(data, name[0] + "T" + name[1:]), texts)
                s = self.start(data)
                to_main_menu(s)
                for answer in answers:
                    s.answer(answer)
                wait_action_menu(s)
                s.answer("3")
                for title, rows in screens:
                    s.wait(lambda sc: sc.lines() == rows, title)
                    s.keys("Space")
                wait_main_menu(s)
                s.answer("5")
                self.assert_ended_cleanly(s)
                with open(s.printer, "rb") as f:
                    printed = f.read()
                want = b"".join(p if isinstance(p, bytes) else p.encode("cp437")
                                for p in expected)
                self.assertEqual(printed, want)
                s.close()

    def test_a_failed_printing_is_told_on_row_25_and_the_view_follows(self):
        cases = [
            ("/dev/full", "CARTA ESAURITA"),
            ("a folder that does not exist", "STAMPANTE NON PRONTA"),
            ("a FIFO without a reader", "STAMPANTE NON PRONTA"),
            ("a FIFO whose reader never reads", "STAMPANTE NON PRONTA"),
            ("a command that writes and fails", "STAMPANTE NON PRONTA"),
            ("no printer set and no lp on the PATH", "STAMPANTE NON PRONTA"),
            # Commands that end with status 0 before they have taken the whole printout,
            # which fits in the pipe, so that no write fails.
            ("|true", "ERRORE DELLA STAMPANTE"),
            ("|exit 0", "ERRORE DELLA STAMPANTE"),
            ("|head -c 100 > FILE", "ERRORE DELLA STAMPANTE"),
        ]
        for what, cause in cases:
            with self.subTest(what):
                if "no lp" in what and os.path.exists("/dev/lp0"):
                    self.skipTest("this machine has a /dev/lp0, the printer then")
                data = self.folder("yearbook-%d" % len(os.listdir(self.tmp)))
                fixtures.write_register(data)
                fixtures.write_table(data, "N061", "NT061", fixtures.table_lines("N061", 83),
                                     TEXTS)
                printer, environment = self.printer_for(what)
                s = self.start(data, printer=printer, environment=environment)
                to_main_menu(s)
                s.answer("1")
                wait_action_menu(s)
                s.type("3")
                s.wait_text(22, 13, ACTION_PROMPT + "3")
                started = time.monotonic()
                s.keys("Enter")
                message = failure_message(cause)
                # A stalled printer is given up after its time-out (at the action menu's
                # end-of-line and again for the printout), so that case may take a while.
                screen = s.wait_text(25, 1, message, timeout=40)
                if "never reads" in what:
                    self.assertGreaterEqual(time.monotonic() - started, 4.5,
                                            "a stalled printer must be waited for")
                self.assert_text(screen, 25, 1, message, fg=YELLOW, bg=RED, blink=False)
                self.assertEqual(screen.text(25, len(message) + 1).strip(), "")
                # The action menu is still there above the message.
                self.assert_text(screen, 12, 23, "          1. VISIONE TABELLA         ",
                                 fg=RED, bg=GREEN)
                # A command's output reaches neither the screen nor the program's stderr.
                self.assertNotIn("x", screen.joined())
                s.keys("Space")
                self.walk_national_view(s)
                self.assertEqual(s.stderr(), "")
                s.close()

    def test_a_file_size_limit_is_out_of_paper_and_the_file_keeps_what_was_accepted(self):
        data = self.folder("yearbook")
        fixtures.write_register(data)
        national = fixtures.table_lines("N061", 83)
        fixtures.write_table(data, "N061", "NT061", national, TEXTS)
        limit = "ulimit -f 4"
        s = self.start(data, shell=limit)
        start_national_printout(s)
        message = failure_message("CARTA ESAURITA")
        screen = s.wait_text(25, 1, message)
        self.assert_text(screen, 25, 1, message, fg=YELLOW, bg=RED, blink=False)
        s.keys("Space")
        self.walk_national_view(s)
        s.answer("5")
        self.assert_ended_cleanly(s)

        whole = printout(national, TEXTS).encode("cp437")
        with open(s.printer, "rb") as f:
            printed = f.read()
        # The file holds the bytes up to the limit, no more and no fewer.
        self.assertEqual(len(printed), file_size_limit(limit))
        self.assertLess(len(printed), len(whole))
        self.assertEqual(printed, whole[:len(printed)])


    def printer_for(self, what: str):
        """Makes the printer of a failure case; returns the ANNUARIO_PRINTER value and what
        else the program's environment needs."""
        if what == "/dev/full":
            return "/dev/full", None
        if what == "a command that writes and fails":
            return "|echo x; echo x >&2; exit 3", None
        base = self.folder("printer-%d" % len(os.listdir(self.tmp)))
        if what.startswith("|"):
            return what.replace("FILE", os.path.join(base, "got")), None
        if what == "no printer set and no lp on the PATH":
            return None, {"ANNUARIO_PRINTER": None, "PATH": base}
        if what == "a folder that does not exist":
            return os.path.join(base, "missing", "printer.out"), None
        path = os.path.join(base, "fifo")
        if what == "a FIFO whose reader never reads":
            self.addCleanup(os.close, fixtures.stalled_fifo(path))
        else:
            os.mkfifo(path)
        return path, None

    def test_commands_receive_utf8_and_files_code_page_437_unless_told(self):
        data = self.folder("yearbook")
        fixtures.write_register(data)
        national = fixtures.table_lines("N061", 83)
        fixtures.write_table(data, "N061", "NT061", national, TEXTS)
        expected = printout(national, TEXTS)
        cases = [
            # what, the printer ("FILE" stands for the file it writes), the encoding set
            ("a file", "FILE", None, "cp437"),
            ("a file told utf-8", "FILE", "utf-8", "utf-8"),
            ("a command", "|cat > FILE", None, "utf-8"),
            ("a command told cp437", "|cat > 'FILE'", "CP437", "cp437"),
        ]
        for what, printer, encoding, received in cases:
            with self.subTest(what):
                out = os.path.join(self.folder("out-%d" % len(os.listdir(self.tmp))), "paper")
                environment = {"ANNUARIO_PRINTER_ENCODING": encoding} if encoding else None
                s = self.start(data, printer=printer.replace("FILE", out),
                               environment=environment)
                start_national_printout(s)
                self.walk_national_view(s)
                s.answer("5")
                self.assert_ended_cleanly(s)
                with open(out, "rb") as f:
                    self.assertEqual(f.read(), expected.encode(received))
                s.close()

    def test_the_yearbook_folder_is_left_as_it_was(self):
        data = fixtures.yearbook(self.folder("yearbook"), statuses={24: 0},
                                 short_dioceses=(11,))
        fixtures.write_table(data, "N061", "NT061", fixtures.table_lines("N061", 83), TEXTS)
        before = fixtures.snapshot(data)
        s = self.start(data)
        start_national_printout(s)
        self.walk_national_view(s)
        s.answer("4")
        s.answer("11")
        wait_action_menu(s)
        s.answer("1")
        s.wait_text(2, 1, fixtures.table_line("D0611", 1))
        s.keys("Space")
        wait_main_menu(s)
        s.answer("4")
        s.answer("24")
        s.answer("1")
        wait_main_menu(s)
        s.answer("1")
        wait_action_menu(s)
        s.answer("1")
        self.walk_national_view(s)
        s.answer("5")
        self.assert_ended_cleanly(s)
        self.assertEqual(fixtures.snapshot(data), before)
        self.assertGreater(os.path.getsize(s.printer), 0)


if __name__ == "__main__":
    unittest.main()
