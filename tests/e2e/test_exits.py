"""End-to-end tests of every way the program ends: the menus' exit answers, Ctrl+C at the next
printed text, while a data file sends nothing, during a slow printout and while a print
command takes its time, the signals that end a process (and those ignored when it started,
which stay ignored), the fatal report of a bad register, no terminal or one it cannot drive, an
unknown printer encoding, and the command-line options.

Data: the exit status, stderr and `stty -a` that the pane's wrapper shell records after the
program ends (status 128+n when signal n ended it); for the runs without a terminal, those of a
plain subprocess.
"""

import fcntl
import os
import pty
import re
import resource
import signal
import struct
import subprocess
import termios
import time
import unittest

import fixtures
import harness
from harness import (DIOCESE_PROMPT, MAIN_PROMPT, NARROW_BOTTOM, NO_DATA_PROMPT, WIDE_BOTTOM,
                     E2ECase, start_national_printout, to_main_menu, wait_action_menu,
                     wait_prompt, wait_title)
from test_printing import printout


def process_alive(pid: int) -> bool:
    """Tells whether process `pid` exists and has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return False
    return stat[stat.rfind(")") + 2] != "Z"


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

    def test_ctrl_c_ends_a_wait_on_a_data_file_that_sends_nothing(self):
        # Each file in turn is a FIFO whose writer never writes: the program sleeps in its read
        # (not in a key wait) when Ctrl+C comes, and ends there as at a printed text.
        line = fixtures.table_line
        pages = [(24, WIDE_BOTTOM), (3, line("N061", 25)), (23, NARROW_BOTTOM),
                 (3, line("N061", 64))]
        cases = [
            # what, the FIFO, the answers after the title screen, the table pages turned
            ("the register at start-up", "ANAG06", None, 0),
            ("the table data file, viewed", "N061", ["1", "1"], 0),
            ("the table data file, printed", "N061", ["1", "3"], 0),
            ("the table text file", "NT061", ["1", "1"], 4),
        ]
        for number, (what, name, answers, turned) in enumerate(cases):
            with self.subTest(what):
                data = fixtures.yearbook(self.folder("yearbook%d" % number))
                fifo = os.path.join(data, name)
                os.remove(fifo)
                self.addCleanup(os.close, fixtures.silent_fifo(fifo))
                s = self.start(data)
                key_wait = None  # the system call of the last key wait
                if answers is None:
                    self.wait_open(s.program_pid(), fifo)
                else:
                    to_main_menu(s)
                    s.answer(answers[0])
                    wait_action_menu(s)
                    key_wait = s.wait_asleep()
                    s.answer(answers[1])
                    for row, text in pages[:turned]:
                        s.wait_text(row, 1, text)
                        key_wait = s.wait_asleep()
                        s.keys("Space")
                s.wait_asleep(other_than=key_wait)
                s.keys("C-c")
                self.assert_ended_cleanly(s, 0)
                self.assertEqual(s.stderr(), "")
                s.close()

    def test_ctrl_c_during_a_slow_printout_ends_the_program_soon(self):
        # A table longer than the printer channel's block of 256 KiB, to a printer that takes
        # 1 KB a second through a 4 KiB pipe: Ctrl+C ends the program at once, not once the
        # first block has gone out (which would take minutes), and the printer has got an exact
        # beginning of the printout, far less than a block.
        data = self.folder("big")
        fixtures.write_register(data)
        lines = fixtures.table_lines("N061", 4000)
        texts = fixtures.text_lines("NT061", 3)
        fixtures.write_table(data, "N061", "NT061", lines, texts)
        whole = printout(lines, texts).encode("cp437")
        self.assertGreater(len(whole), 256 * 1024)
        printer = fixtures.SlowFifoReader(os.path.join(self.folder("printer"), "fifo"))
        self.addCleanup(printer.close)
        s = self.start(data, printer=printer.path)
        start_national_printout(s)
        printer.wait_received(1)
        s.keys("C-c")
        self.assertEqual(s.wait_exit(), 0)
        self.assert_ended_cleanly(s, 0)
        paper = printer.close()
        self.assertGreater(len(paper), 0)
        self.assertLess(len(paper), 64 * 1024)
        self.assertEqual(paper, whole[:len(paper)])

    def long_table(self):
        """Writes a yearbook whose national table of 2000 lines makes a printout longer than a
        pipe holds; returns its folder, the table's lines and a folder for a command's files."""
        data = self.folder("long_table")
        fixtures.write_register(data)
        lines = fixtures.table_lines("N061", 2000)
        fixtures.write_table(data, "N061", "NT061", lines, ["Nota"])
        return data, lines, self.folder("out")

    def test_ctrl_c_during_a_command_printout_lets_the_command_finish(self):
        data, lines, out = self.long_table()
        # The command takes its input only after 2 s, so that the printout, longer than a pipe
        # holds, is still going when Ctrl+C comes.
        s = self.start(data, printer="|: > {0}/started; sleep 2; cat > {0}/paper; : > {0}/done"
                       .format(out))
        start_national_printout(s)
        harness.wait_for(lambda: os.path.exists(os.path.join(out, "started")),
                         "the print command to start")
        s.keys("C-c")
        self.assert_ended_cleanly(s, 0)
        # The command was not interrupted with the program, and the program waited for it.
        self.assertTrue(os.path.exists(os.path.join(out, "done")))
        with open(os.path.join(out, "paper"), "rb") as f:
            paper = f.read()
        whole = printout(lines, ["Nota"]).encode("utf-8")
        self.assertGreater(len(paper), 0)
        self.assertLess(len(paper), len(whole), "the printout ended at the Ctrl+C")
        self.assertEqual(paper, whole[:len(paper)])

    def test_a_signal_during_a_command_printout_stops_the_command(self):
        # A command that takes 1 KB every 0.2 s of a printout longer than a pipe holds, from a
        # shell that has a child: SIGTERM ends the program and the command's whole process
        # group with it, so that it takes no more bytes and hands no partial printout on.
        data, lines, out = self.long_table()
        paper = os.path.join(out, "paper")
        s = self.start(data, printer="|echo $$ > {0}/group; while [ $(head -c 1024 | "
                       "tee -a {0}/paper | wc -c) -gt 0 ]; do sleep 0.2; done; : > {0}/done"
                       .format(out))
        start_national_printout(s)
        harness.wait_for(lambda: os.path.exists(paper) and os.path.getsize(paper) >= 2048,
                         "the print command to take 2 KB")
        with open(os.path.join(out, "group")) as f:
            group = int(f.read())
        os.kill(s.program_pid(), signal.SIGTERM)
        self.assertEqual(s.wait_exit(), 128 + signal.SIGTERM)
        self.assert_ended_cleanly(s, 128 + signal.SIGTERM)
        harness.wait_for(lambda: not harness.group_pids(group),
                         "the end of the command's process group")
        taken = os.path.getsize(paper)
        time.sleep(1.0)  # what a command still reading would have taken meanwhile: 5 KB
        self.assertEqual(os.path.getsize(paper), taken, "the command took more bytes")
        self.assertFalse(os.path.exists(os.path.join(out, "done")))
        self.assertLess(taken, len(printout(lines, ["Nota"]).encode("utf-8")))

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
            # Signals that nothing in the program uses end it as well, terminal given back.
            (signal.SIGUSR1, "main menu", "kill"),
            (signal.SIGUSR2, "main menu", "kill"),
            (signal.SIGALRM, "main menu", "kill"),
            (signal.SIGXCPU, "main menu", "kill"),
            (signal.SIGVTALRM, "main menu", "kill"),
            (signal.SIGPROF, "main menu", "kill"),
            (signal.SIGRTMIN, "main menu", "kill"),
            (signal.SIGRTMAX, "table page", "kill"),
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

    def test_signals_ignored_at_start_stay_ignored(self):
        s = self.start(self.data, shell="trap '' USR1 ALRM HUP")
        to_main_menu(s)
        for sig in (signal.SIGUSR1, signal.SIGALRM, signal.SIGHUP):
            os.kill(s.program_pid(), sig)
        # Still running: the answer is taken and the program ends as answer 5 ends it.
        s.type("5")
        wait_prompt(s, 21, 13, MAIN_PROMPT, "5", "the echo of 5")
        s.keys("Enter")
        self.assert_ended_cleanly(s, 0)

        # With hangups ignored, a terminal that goes away still ends the program.
        s = self.start(self.data, shell="trap '' HUP")
        to_main_menu(s)
        pid = s.program_pid()
        s.close()
        deadline = time.monotonic() + harness.DEFAULT_TIMEOUT
        while process_alive(pid):
            self.assertLess(time.monotonic(), deadline, "the program outlived its terminal")
            time.sleep(harness.POLL_INTERVAL)

    def test_a_terminal_it_cannot_drive_is_refused_before_anything_is_drawn(self):
        cases = [
            # TERM, what the message says of it
            ("no-such-terminal", "terminale sconosciuto (TERM=no-such-terminal)"),
            ("dumb", "il terminale non sa posizionare il cursore (TERM=dumb)"),
            ("", "terminale sconosciuto (TERM non impostata)"),
            ("x\x1b]2;PWNED\x07", "terminale sconosciuto (TERM=x\\e]2;PWNED\\a)"),
        ]
        for term, says in cases:
            with self.subTest(term=term):
                s = self.start(self.data, term=term)
                self.assert_ended_cleanly(s, 2)
                self.assertEqual(s.stderr(), "annuario: %s\n" % says)
                # The pane shows nothing but what the shell wrote after the end.
                self.assertEqual(s.screen().lines(), [harness.END_MARK] + [""] * 24)
                s.close()

    def test_without_a_file_descriptor_left_it_says_so(self):
        # With three descriptors nothing dynamically linked starts (its loader needs one more):
        # the shell sets TERM itself, and a build with shared libraries cannot be tried.
        with open(harness.BINARY, "rb") as f:
            if b"/ld-linux" in f.read(4096):
                self.skipTest("a dynamically linked build cannot start with three descriptors")
        s = self.start(self.data, shell="export TERM=xterm-256color; ulimit -n 3")
        self.assert_ended_cleanly(s, 2)
        self.assertEqual(s.stderr(), "annuario: nessun descrittore di file libero per leggere "
                         "la descrizione del terminale (TERM=xterm-256color)\n")
        self.assertEqual(s.screen().lines(), [harness.END_MARK] + [""] * 24)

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
            # what, records in ANAG06 (None: no file), the error number, the lines after it
            ("missing register", None, 53, r"annuario: manca il file ANAG06 .*\n"),
            ("register of 100 records", 100, 62, ""),
        ]
        for what, records, number, after in cases:
            with self.subTest(what):
                data = self.folder(what.replace(" ", "_"))
                if records is not None:
                    fixtures.write_register(data, records=records)
                s = self.start(data)
                self.assert_ended_cleanly(s, 1)
                self.assertRegex(s.stderr(),
                                 r"\AError %d  at pgm-ctr: [0-9]+ \n%s\Z" % (number, after))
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

    def run_untouched(self, preexec_fn=None, **environment):
        """Runs the program on a terminal of 80x25 of the test's own (a pty) under
        xterm-256color with the variables `environment` added, and asserts that it wrote
        nothing on it and left its modes as they were; returns the finished process."""
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        before = termios.tcgetattr(slave)
        env = dict(os.environ, TERM="xterm-256color", **environment)
        proc = subprocess.run([harness.BINARY], cwd=self.data, stdin=slave, stdout=slave,
                              stderr=subprocess.PIPE, env=env, preexec_fn=preexec_fn, timeout=10)
        self.assertEqual(termios.tcgetattr(slave), before)
        os.set_blocking(master, False)
        try:
            written = os.read(master, 65536)
        except BlockingIOError:
            written = b""
        self.assertEqual(written, b"", "nothing is written on the terminal")
        return proc

    def test_an_unknown_printer_encoding_is_told_before_the_terminal_is_touched(self):
        # The value as given, and as the message shows it: its control bytes escaped.
        for value, shown in [("latin1", "latin1"),
                             ("\x1b]2;PWNED\x07\x1b[31m", "\\e]2;PWNED\\a\\e[31m")]:
            with self.subTest(shown):
                proc = self.run_untouched(ANNUARIO_PRINTER_ENCODING=value)
                self.assertEqual(proc.returncode, 2)
                self.assertEqual(proc.stderr.decode(), "annuario: ANNUARIO_PRINTER_ENCODING=%s "
                                 "sconosciuta (valori ammessi: utf-8, cp437)\n" % shown)

    def test_help_and_version(self):
        cases = [
            ("--help", r"\AUso: annuario \[--dati CARTELLA \| CARTELLA\]\n(.*\n)*.*--diocesi(.*\n)+\Z"),
            ("-h", r"\AUso: annuario "),
            ("--version", r"\Aannuario [0-9]+\.[0-9]+(\.[0-9]+)?\n\Z"),
            ("-V", r"\Aannuario [0-9]+\.[0-9]+(\.[0-9]+)?\n\Z"),
        ]
        for option, pattern in cases:
            with self.subTest(option):
                proc = subprocess.run([harness.BINARY, option], cwd=self.tmp,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=10)
                self.assertEqual(proc.returncode, 0)
                self.assertRegex(proc.stdout.decode(), re.compile(pattern))
                self.assertEqual(proc.stderr, b"")

    def test_output_that_cannot_be_written_is_a_failure(self):
        for option in ["--help", "--version", "--diocesi"]:
            with self.subTest(option), open("/dev/full", "wb") as full:
                proc = subprocess.run([harness.BINARY, option], cwd=self.tmp,
                                      stdin=subprocess.DEVNULL, stdout=full,
                                      stderr=subprocess.PIPE, timeout=10)
                self.assertEqual(proc.returncode, 2)
                self.assertRegex(proc.stderr.decode(), r"\Aannuario: impossibile scrivere .*\n\Z")

    # Under these limits of the address space (KB), a little below what the program has mapped
    # at its title screen, it starts but cannot build what it runs on; much further below it
    # cannot even be loaded. What it maps is its own (about 3.3 MB when it is linked statically)
    # and that of the shared libraries it loads (libxlsxwriter's among them). A sanitizer's
    # shadow memory does not fit under any of them.
    def memory_limits(self):
        s = self.start(self.data)
        harness.wait_title(s)
        with open("/proc/%d/status" % s.program_pid()) as f:
            mapped = int(re.search(r"^VmPeak:\s+(\d+) kB$", f.read(), re.M).group(1))
        s.close()
        return [mapped - 170, mapped - 320]

    def skip_under_a_sanitizer(self):
        cache = os.path.join(os.path.dirname(os.path.abspath(harness.BINARY)), "CMakeCache.txt")
        if os.path.exists(cache):
            with open(cache) as f:
                if "ANNUARIO_SANITIZE:BOOL=ON" in f.read():
                    self.skipTest("a sanitizer build needs more address space")

    def test_memory_running_out_is_told_in_one_line_once_the_terminal_is_back(self):
        self.skip_under_a_sanitizer()
        for limit in self.memory_limits():
            with self.subTest(limit):
                s = self.start(self.data, shell="ulimit -v %d" % limit)
                self.assert_ended_cleanly(s, 2)
                self.assertEqual(s.stderr(), "annuario: memoria insufficiente\n")
                s.close()


    def test_memory_running_out_after_the_take_over_leaves_only_what_was_entered(self):
        # Nothing of the program's screen went out: nothing to leave either, only the modes to
        # put back.
        self.skip_under_a_sanitizer()
        for limit in self.memory_limits():
            with self.subTest(limit):
                def limit_memory(kb=limit):
                    resource.setrlimit(resource.RLIMIT_AS, (kb * 1024, kb * 1024))

                proc = self.run_untouched(preexec_fn=limit_memory)
                self.assertEqual(proc.returncode, 2)
                self.assertEqual(proc.stderr.decode(), "annuario: memoria insufficiente\n")


if __name__ == "__main__":
    unittest.main()
