"""End-to-end tests of every way the program ends: the menus' exit answers, Ctrl+C at the next
printed text, SIGTERM and SIGHUP, the fatal report of a bad register, no terminal, and the
command-line options.

Data: the exit status, stderr and `stty -a` that the pane's wrapper shell records after the
program ends (status 128+n when signal n ended it); for the runs without a terminal, those of a
plain subprocess.
"""

import os
import pty
import re
import signal
import subprocess
import time
import unittest

import fixtures
import harness
from harness import (DIOCESE_PROMPT, MAIN_PROMPT, NO_DATA_PROMPT, WIDE_BOTTOM, E2ECase,
                     start_national_printout, to_main_menu, wait_action_menu, wait_prompt,
                     wait_title)


class ExitsTest(E2ECase):
    """Each way out, and the terminal it leaves behind."""

    def setUp(self):
        super().setUp()
        self.data = fixtures.yearbook(self.folder("yearbook"), statuses={24: 0})

    def test_menu_answers_that_end_the_program(self):
        cases = [
            # what, the answers after the title screen
            ("main menu 5", ["5"]),
            ("action menu 5", ["1", "5"]),
            ("no-data menu 2", ["4", "24", "2"]),
            ("no-data menu empty answer", ["4", "24", ""]),
            ("no-data menu 7", ["4", "24", "7"]),
        ]
        for what, answers in cases:
            with self.subTest(what):
                s = self.start(self.data)
                to_main_menu(s)
                for answer in answers[:-1]:
                    s.answer(answer)
                if answers[0] == "4":
                    wait_prompt(s, 19, 16, NO_DATA_PROMPT, what="the no-data menu")
                elif len(answers) > 1:
                    wait_action_menu(s)
                s.answer(answers[-1])
                self.assert_ended_cleanly(s, 0)
                self.assertEqual(s.stderr(), "")
                s.close()

    def test_ctrl_c_takes_effect_at_the_next_printed_text(self):
        # At the main menu prompt Ctrl+C changes nothing until the wrong-code message would be
        # printed: the answer typed after it is still echoed.
        s = self.start(self.data, alternate_screen=False)
        to_main_menu(s)
        s.keys("C-c")
        s.type("9")
        wait_prompt(s, 21, 13, MAIN_PROMPT, "9", "the echo of 9 after Ctrl+C")
        self.assertFalse(s.ended())
        s.keys("Enter")
        self.assert_ended_cleanly(s, 0)
        # The program's last screen stays in the pane: the wrong-code message was not printed.
        screen = s.screen()
        self.assertEqual(screen.text(21, 13, len(MAIN_PROMPT) + 1), MAIN_PROMPT + "9",
                         screen.dump())
        self.assertNotIn("CODICE SBAGLIATO", screen.joined())

        # On a table page it waits for the key; the next page's first text ends the program.
        s = self.start(self.data)
        to_main_menu(s)
        s.answer("1")
        wait_action_menu(s)
        s.answer("1")
        s.wait_text(24, 1, WIDE_BOTTOM)
        s.keys("C-c")
        s.type("x")
        self.assert_ended_cleanly(s, 0)

        # On the title screen the key ends the wait; the main menu's first text ends it all.
        # A Ctrl+C that ended the program at once would show as status 130.
        s = self.start(self.data)
        wait_title(s)
        s.keys("C-c")
        s.keys("Space")
        self.assert_ended_cleanly(s, 0)

    def test_signals_restore_the_terminal(self):
        fifo = os.path.join(self.folder("printer"), "fifo")
        self.addCleanup(os.close, fixtures.stalled_fifo(fifo))
        cases = [
            # the signal, where the program is when it comes, how it is sent
            (signal.SIGTERM, "main menu", "kill"),
            (signal.SIGHUP, "table page", "kill"),
            (signal.SIGTERM, "diocese prompt", "kill"),
            (signal.SIGQUIT, "main menu", "C-\\"),
            (signal.SIGTERM, "printer stall", "kill"),
        ]
        for sig, where, how in cases:
            with self.subTest(signal=sig.name, where=where):
                s = self.start(self.data, printer=fifo if where == "printer stall" else None)
                if where == "printer stall":
                    # The printer's pipe is full and its reader never reads.
                    start_national_printout(s)
                    self.wait_open(s.program_pid(), fifo)
                else:
                    to_main_menu(s)
                if where == "table page":
                    s.answer("1")
                    wait_action_menu(s)
                    s.answer("1")
                    s.wait_text(24, 1, WIDE_BOTTOM)
                elif where == "diocese prompt":
                    s.answer("4")
                    s.type("12")
                    wait_prompt(s, 7, 15, DIOCESE_PROMPT, "12", "the diocese prompt")
                if how == "kill":
                    os.kill(s.program_pid(), sig)
                else:
                    s.keys(how)
                self.assert_ended_cleanly(s, 128 + sig)
                s.close()

    def wait_open(self, pid: int, path: str):
        """Waits until process `pid` has `path` open."""
        deadline = time.monotonic() + harness.DEFAULT_TIMEOUT
        fds = "/proc/%d/fd" % pid
        while not any(os.path.realpath(os.path.join(fds, fd)) == os.path.realpath(path)
                      for fd in os.listdir(fds)):
            self.assertLess(time.monotonic(), deadline, "the program did not open " + path)
            time.sleep(harness.POLL_INTERVAL)

    # On a terminal without an alternate screen the program's last screen stays, so the fatal
    # report can be read there as well as on stderr.
    def test_the_fatal_report_shows_on_the_screen(self):
        data = self.folder("no_register")
        s = self.start(data, alternate_screen=False)
        self.assert_ended_cleanly(s, 1)
        screen = s.screen()
        self.assertRegex(screen.joined(), r"Error 53 at pgm-ctr: [0-9]+", screen.dump())

    def test_a_bad_register_ends_with_the_fatal_report(self):
        cases = [
            # what, records in ANAG06 (None: no file), the error number
            ("missing register", None, 53),
            ("register of 100 records", 100, 62),
        ]
        for what, records, number in cases:
            with self.subTest(what):
                data = self.folder(what.replace(" ", "_"))
                if records is not None:
                    fixtures.write_register(data, records=records)
                s = self.start(data)
                self.assert_ended_cleanly(s, 1)
                self.assertRegex(s.stderr(), r"\AError %d  at pgm-ctr: [0-9]+ \n\Z" % number)
                s.close()

    def test_without_a_terminal_it_refuses_to_start(self):
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        cases = [
            ("stdin and stdout not terminals", subprocess.DEVNULL, subprocess.PIPE),
            ("stdout not a terminal", slave, subprocess.PIPE),
            ("stdin not a terminal", subprocess.DEVNULL, slave),
        ]
        for what, stdin, stdout in cases:
            with self.subTest(what):
                proc = subprocess.run([harness.BINARY], cwd=self.data, stdin=stdin,
                                      stdout=stdout, stderr=subprocess.PIPE, timeout=10)
                self.assertEqual(proc.returncode, 2)
                self.assertIn(b"terminale", proc.stderr)
                if stdout == subprocess.PIPE:
                    self.assertEqual(proc.stdout, b"")

    def test_help_and_version(self):
        cases = [
            ("--help", r"\AUso: annuario \[--help\] \[--version\]\n(.*\n)+\Z"),
            ("--version", r"\Aannuario [0-9]+\.[0-9]+(\.[0-9]+)?\n\Z"),
        ]
        for option, pattern in cases:
            with self.subTest(option):
                proc = subprocess.run([harness.BINARY, option], cwd=self.tmp,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=10)
                self.assertEqual(proc.returncode, 0)
                self.assertRegex(proc.stdout.decode(), re.compile(pattern))
                self.assertEqual(proc.stderr, b"")


if __name__ == "__main__":
    unittest.main()
