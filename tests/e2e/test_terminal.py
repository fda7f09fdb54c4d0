"""End-to-end tests of the terminal around the program: a window resized below 80x25 while a
table page, a prompt or a printout is shown, a storm of resizes, a window too small from the
start, Ctrl+Z and the return with `fg`, the black margins of the title screen, a terminal of 8
colours, the same screens under every terminal type, and a walk through every scope of the
sample yearbook in data/.

Data: the screens captured before a resize or a stop are compared cell by cell (glyph, colours,
blink) with the ones redrawn after it; the screens under each terminal type with those under
the pane's own.
"""

import os
import signal
import sys
import time
import unittest

import fixtures
import harness
from harness import (ACTION_PROMPT, AREA_PROMPT, BLACK, DIOCESE_PROMPT, MAIN_PROMPT,
                     NARROW_TOP, NO_DATA_PROMPT, RED, REGION_PROMPT, WIDE_BOTTOM, WRONG_CODE,
                     YELLOW, E2ECase, start_national_printout, to_main_menu,
                     wait_action_menu, wait_main_menu, wait_prompt, wait_title)
from test_screens import MAIN_MENU

SAMPLE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                       "data"))


def process_state(pid: int) -> str:
    """Returns the state letter of process `pid` (T: stopped)."""
    with open("/proc/%d/stat" % pid) as f:
        stat = f.read()
    return stat[stat.rfind(")") + 2]


def program_under_shell(session) -> int:
    """Returns the pid of the program started by the interactive shell of `session`."""
    shell = int(session.server.run("display-message", "-p", "-t", session.target,
                                   "#{pane_pid}").strip())
    name = os.path.basename(harness.BINARY)
    deadline = time.monotonic() + harness.DEFAULT_TIMEOUT
    while True:
        for child in harness.child_pids(shell):
            for pid in [child] + harness.child_pids(child):
                try:
                    if os.path.basename(os.readlink("/proc/%d/exe" % pid)) == name:
                        return pid
                except OSError:
                    pass
        if time.monotonic() > deadline:
            raise AssertionError("the program did not start under the shell")
        time.sleep(harness.POLL_INTERVAL)


def notice(width: int, height: int) -> str:
    """Returns the notice shown on a terminal smaller than 80x25."""
    return "Il terminale deve avere almeno 80x25 caratteri (ora %dx%d)" % (width, height)


class TerminalTest(E2ECase):
    """Window sizes, and the sample yearbook end to end."""

    def shrink_and_restore(self, session, before):
        """Shrinks the window to 60x20, waits for the notice, restores 80x25 and waits for the
        screen to come back exactly as `before`."""
        session.resize(60, 20)
        session.wait_anywhere(notice(60, 20))
        session.resize(80, 25)
        session.wait(lambda s: s == before, "the screen as it was before the resize")

    def national_first_page(self):
        """Starts the program on a small yearbook and goes to the national table's first page;
        returns the session and that page."""
        data = fixtures.yearbook(self.folder("yearbook"))
        s = self.start(data)
        to_main_menu(s)
        s.answer("1")
        wait_action_menu(s)
        s.answer("1")
        return s, s.wait_text(24, 1, WIDE_BOTTOM)

    def test_resize_during_a_table_page_keeps_the_page_and_its_wait(self):
        s, before = self.national_first_page()
        self.assertFalse(before.cursor[2], "the cursor is hidden on a table page")
        self.shrink_and_restore(s, before)
        self.assertFalse(s.screen().cursor[2], "the cursor is hidden on a table page")
        # The page still waits for its key; the next one shows the second page.
        s.keys("Space")
        s.wait(lambda sc: sc.line(2) == NARROW_TOP and
               sc.line(24) == fixtures.table_line("N061", 46), "the second page")

    def test_resize_during_a_prompt_keeps_the_answer_being_typed(self):
        data = fixtures.yearbook(self.folder("yearbook"))
        s = self.start(data)
        to_main_menu(s)
        s.type("3")
        before = wait_prompt(s, 21, 13, MAIN_PROMPT, "3", "the echo of 3")
        self.assertEqual(before.cursor, (21, 67, True))
        self.shrink_and_restore(s, before)
        s.wait(lambda sc: sc.cursor == (21, 67, True), "the cursor behind the answer")
        s.keys("Enter")
        wait_prompt(s, 11, 20, REGION_PROMPT, what="the region prompt")

    def test_a_resize_during_a_printout_redraws_the_screen_before_it_ends(self):
        data = self.folder("long_table")
        fixtures.write_register(data)
        fixtures.write_table(data, "N061", "NT061", fixtures.table_lines("N061", 2000), ["Nota"])
        out = self.folder("out")
        # The command takes its input only after 4 s: the printout, longer than a pipe holds,
        # goes on all through the resizes.
        s = self.start(data, printer="|: > {0}/started; sleep 4; cat > /dev/null; : > {0}/done"
                       .format(out))
        start_national_printout(s)
        deadline = time.monotonic() + harness.DEFAULT_TIMEOUT
        while not os.path.exists(os.path.join(out, "started")):
            self.assertLess(time.monotonic(), deadline, "the print command did not start")
            time.sleep(harness.POLL_INTERVAL)
        before = s.wait(lambda sc: sc.find(ACTION_PROMPT.rstrip()) is not None,
                        "the action menu while the printout runs")
        self.shrink_and_restore(s, before)
        self.assertFalse(os.path.exists(os.path.join(out, "done")), "the printout has ended")
        # The view follows the printout.
        s.wait_text(24, 1, WIDE_BOTTOM)
        self.assertTrue(os.path.exists(os.path.join(out, "done")))

    def test_a_storm_of_resizes_leaves_the_page_as_it_was(self):
        s, before = self.national_first_page()
        for _ in range(3):
            for width, height in ((60, 20), (100, 30), (80, 24), (79, 25), (81, 26), (120, 40)):
                s.resize(width, height)
        s.resize(80, 25)
        s.wait(lambda sc: sc == before, "the page as it was before the resizes")
        s.keys("Space")
        s.wait(lambda sc: sc.line(2) == NARROW_TOP and
               sc.line(24) == fixtures.table_line("N061", 46), "the second page")

    def from_a_shell(self, data):
        """Starts the program on `data` from an interactive shell with job control, as a user
        starts it (there Ctrl+Z stops it and `fg` brings it back), goes to the main menu and
        types 3; returns the session, that screen and the program's pid."""
        s = self.start(data, binary="/bin/bash",
                       args=["--norc", "--noprofile", "--noediting", "-i"],
                       environment={"PS1": "$ "})
        s.type(os.path.abspath(harness.BINARY))
        s.keys("Enter")
        to_main_menu(s)
        s.type("3")
        return s, wait_prompt(s, 21, 13, MAIN_PROMPT, "3", "the echo of 3"), \
            program_under_shell(s)

    def test_ctrl_z_gives_the_terminal_back_and_fg_draws_the_screen_again(self):
        s, before, pid = self.from_a_shell(fixtures.yearbook(self.folder("yearbook")))
        s.keys("C-z")
        # Stopped, with the terminal as the shell had it: the normal screen, the cursor shown.
        s.wait(lambda sc: not sc.alternate and sc.cursor[2], "the terminal given back")
        deadline = time.monotonic() + harness.DEFAULT_TIMEOUT
        while process_state(pid) != "T":
            self.assertLess(time.monotonic(), deadline, "the program did not stop")
            time.sleep(harness.POLL_INTERVAL)
        s.type("fg")
        s.keys("Enter")
        s.wait(lambda sc: sc == before and sc.cursor == (21, 67, True) and sc.alternate,
               "the screen drawn again")
        s.keys("Enter")
        wait_prompt(s, 11, 20, REGION_PROMPT, what="the region prompt")

    def test_a_stop_from_outside_or_a_run_in_the_background_leaves_the_terminal_alone(self):
        # Whatever stopped it, the program takes the terminal again only once it is in the
        # foreground, and meanwhile neither draws nor reads: the shell keeps its modes and its
        # input.
        cases = [
            # what, how it is stopped, and whether `bg` comes before `fg`
            ("Ctrl+Z, bg, fg", "C-z", True),
            ("SIGSTOP, fg", signal.SIGSTOP, False),
            ("SIGSTOP, bg, fg", signal.SIGSTOP, True),
        ]
        data = fixtures.yearbook(self.folder("yearbook"))
        for what, stop, background in cases:
            with self.subTest(what):
                s, before, pid = self.from_a_shell(data)
                if stop == "C-z":
                    s.keys("C-z")
                else:
                    os.kill(pid, stop)
                harness.wait_for(lambda: process_state(pid) == "T", "the program to stop")
                # The shell tells of the stop on its standard error, which the session keeps.
                harness.wait_for(lambda: "Stopped" in s.stderr(), "the shell to see the stop")
                if background:
                    s.type("bg")
                    s.keys("Enter")
                    s.wait_anywhere("annuario &")
                    # The shell reads what is typed, in its own modes.
                    modes = os.path.join(s.run_dir, "stty-background.txt")
                    s.type("stty -a > %s; echo in-the-shell" % modes)
                    s.keys("Enter")
                    s.wait_anywhere("in-the-shell")
                    with open(modes) as f:
                        self.assertTrue(harness.stty_is_sane(f.read()))
                    if stop == "C-z":
                        self.assertFalse(s.screen().alternate, "the screen was taken back")
                s.type("fg")
                s.keys("Enter")
                s.wait(lambda sc: sc == before and sc.cursor == (21, 67, True) and
                       sc.alternate, "the screen drawn again")
                s.keys("Enter")
                wait_prompt(s, 11, 20, REGION_PROMPT, what="the region prompt")
                s.close()

    def test_a_terminal_that_does_not_block_gets_every_frame(self):
        # The pane's terminal made non-blocking for the program; then, while tmux reads nothing
        # (its server stopped), full redraws (one per SIGWINCH) fill the terminal's buffer
        # many times over. Once tmux reads again, the last of them shows whole.
        data = fixtures.yearbook(self.folder("yearbook"))
        s = self.start(data, shell="%s -c 'import os; os.set_blocking(1, False)'" %
                       sys.executable)
        before = wait_title(s)
        pid = s.program_pid()
        server = int(s.server.run("display-message", "-p", "#{pid}").strip())
        os.kill(server, signal.SIGSTOP)
        try:
            for _ in range(100):
                os.kill(pid, signal.SIGWINCH)
                time.sleep(0.005)  # one redraw each, not one for all
        finally:
            os.kill(server, signal.SIGCONT)
        s.wait(lambda sc: sc == before, "the title screen drawn whole")
        s.keys("Space")
        wait_main_menu(s)

    def test_the_screens_are_the_same_under_every_terminal_type(self):
        data = fixtures.yearbook(self.folder("yearbook"))

        def walk(term):
            """The title, the main menu, its blinking refusal, the action menu and two table
            pages, as the terminal shows them under `term`."""
            s = self.start(data, term=term)
            screens = [wait_title(s)]
            s.keys("Space")
            screens.append(wait_main_menu(s))
            s.answer("9")
            screens.append(s.wait_text(23, 13, WRONG_CODE))
            s.answer("1")
            screens.append(wait_action_menu(s))
            s.answer("1")
            screens.append(s.wait_text(24, 1, WIDE_BOTTOM))
            s.keys("Space")
            screens.append(s.wait_text(2, 1, NARROW_TOP))
            s.close()
            return screens

        def left_out(cell):
            """Whether the capture left the cell out: tmux leaves out the blanks erased at the
            end of a row (ech, el, on the terminals whose blanks take the background colour),
            so their colours cannot be told."""
            return cell.ch == " " and cell.bg_default

        def seen(cell, colours):
            """What of a cell can be seen: the glyph and blink, the background, and the
            foreground of a glyph that is not blank (where the terminal has colours)."""
            if not colours:
                return (cell.ch, cell.blink)
            return (cell.ch, cell.blink, cell.bg, cell.fg if cell.ch != " " else None)

        expected = walk(None)
        for term in ("tmux-256color", "screen-256color", "screen", "xterm-256color", "linux",
                     "vt100"):
            colours = term != "vt100"
            with self.subTest(term=term):
                for number, (want, got) in enumerate(zip(expected, walk(term))):
                    for row in range(1, 26):
                        for col in range(1, 81):
                            if left_out(got.cell(row, col)):
                                continue
                            self.assertEqual(
                                seen(got.cell(row, col), colours),
                                seen(want.cell(row, col), colours),
                                "screen %d, row %d, column %d:\n%s" %
                                (number + 1, row, col, got.dump()))

    def test_a_window_too_small_at_start_shows_the_notice_then_the_title(self):
        data = fixtures.yearbook(self.folder("yearbook"))
        s = self.start(data, width=70, height=20)
        s.wait_anywhere(notice(70, 20))
        s.resize(80, 25)
        wait_title(s)
        s.keys("Space")
        wait_main_menu(s)

    def test_ctrl_c_at_the_notice_ends_the_program(self):
        # At start and after a shrink during the main menu: nothing is printed while the
        # notice is shown, so the request ends the program then and there.
        data = fixtures.yearbook(self.folder("yearbook"))
        s = self.start(data, width=70, height=20)
        s.wait_anywhere(notice(70, 20))
        s.keys("C-c")
        s.resize(80, 25)
        self.assert_ended_cleanly(s, 0)
        s.close()
        s = self.start(data)
        to_main_menu(s)
        s.resize(60, 20)
        s.wait_anywhere(notice(60, 20))
        s.keys("C-c")
        self.assertEqual(s.wait_exit(), 0, s.stderr())

    def test_the_title_screens_margins_are_black(self):
        data = fixtures.yearbook(self.folder("yearbook"))
        for term in (None, "screen-256color", "screen"):
            with self.subTest(term=term or "the pane's own"):
                s = self.start(data, term=term)
                screen = wait_title(s)
                for row in range(1, 26):
                    for col in list(range(1, 21)) + list(range(61, 81)):
                        cell = screen.cell(row, col)
                        where = "row %d, column %d" % (row, col)
                        self.assertEqual((cell.ch, cell.bg), (" ", BLACK), where)
                        self.assertFalse(cell.bg_default, "no colour set at " + where)
                s.close()

    def test_a_larger_terminal_shows_the_picture_in_its_middle_between_black_margins(self):
        data = fixtures.yearbook(self.folder("yearbook"))

        def seen(screen):
            """The picture's cells as they look (a blank shows no foreground), and the cursor."""
            return ([[(c.ch, c.bg, c.blink) if c.ch == " " else (c.ch, c.fg, c.bg, c.blink)
                      for c in row] for row in screen.rows], screen.cursor)

        for term in (None, "screen", "screen-256color", "xterm-256color"):
            with self.subTest(term=term or "the pane's own"):
                pictures = []
                for width, height in ((80, 25), (101, 30)):
                    s = self.start(data, term=term, width=width, height=height)
                    wait = lambda what, test: s.wait(lambda sc: test(sc.picture()), what)
                    shown = [wait("the title screen", lambda p: p.text(23, 21, 1) == "╚")]
                    s.keys("Space")
                    shown.append(wait("the main menu", lambda p: p.text(1, 34, 8) == "MARENSIO"))
                    s.type("3")
                    shown.append(wait("the echo of 3",
                                      lambda p: p.text(21, 13 + len(MAIN_PROMPT), 1) == "3"))
                    screen = s.screen()
                    top, left = (height - 25) // 2, (width - 80) // 2
                    for row in range(1, height + 1):
                        for col in range(1, width + 1):
                            if top < row <= top + 25 and left < col <= left + 80:
                                continue
                            cell = screen.cell(row, col)
                            where = "row %d, column %d" % (row, col)
                            self.assertEqual((cell.ch, cell.bg), (" ", BLACK), where)
                            # Blanks erased in a colour (bce) the capture leaves out.
                            if term != "xterm-256color":
                                self.assertFalse(cell.bg_default, "no colour set at " + where)
                    pictures.append([seen(p.picture()) for p in shown])
                    s.close()
                self.assertEqual(pictures[1], pictures[0])

    def test_an_8_colour_terminal_gets_bright_colours_as_bold(self):
        data = fixtures.yearbook(self.folder("yearbook"))
        s = self.start(data, term="screen")
        screen = to_main_menu(s)
        for row, col, text, fg, bg in MAIN_MENU:
            self.assert_text(screen, row, col, text, fg=fg, bg=bg, blink=False)
        s.answer("9")
        screen = s.wait_text(23, 13, WRONG_CODE)
        self.assert_text(screen, 23, 13, WRONG_CODE, fg=YELLOW, bg=RED, blink=True)
        s.answer("1")
        wait_action_menu(s)
        s.answer("1")
        screen = s.wait_text(24, 1, WIDE_BOTTOM)
        self.assert_text(screen, 1, 1, fixtures.table_line("N061", 1), fg=YELLOW, bg=BLACK)
        s.keys("Space")
        s.wait_text(2, 1, NARROW_TOP)
        s.keys("C-c")
        s.keys("Space")
        self.assert_ended_cleanly(s, 0)

    def test_every_scope_of_the_sample_yearbook(self):
        self.assertTrue(os.path.exists(os.path.join(SAMPLE, "ANAG06")), SAMPLE)
        s = self.start(SAMPLE)
        to_main_menu(s)
        s.answer("1")
        screen = wait_action_menu(s)
        self.assertEqual(screen.text(7, 22).strip(), "dati NAZIONALI")
        s.answer("4")
        wait_main_menu(s)
        s.answer("2")
        wait_prompt(s, 7, 14, AREA_PROMPT, what="the area prompt")
        s.answer("3")
        wait_action_menu(s)
        s.answer("4")
        wait_main_menu(s)
        s.answer("3")
        wait_prompt(s, 11, 20, REGION_PROMPT, what="the region prompt")
        s.answer("16")
        wait_action_menu(s)
        s.answer("4")
        wait_main_menu(s)
        s.answer("4")
        wait_prompt(s, 7, 15, DIOCESE_PROMPT, what="the diocese prompt")
        s.answer("1")
        screen = wait_action_menu(s)
        self.assertEqual(screen.text(9, 29, 8), "Avezzano")
        s.answer("4")
        wait_main_menu(s)
        s.answer("4")
        s.answer("79")
        screen = wait_prompt(s, 19, 16, NO_DATA_PROMPT, what="the no-data menu")
        self.assertEqual(screen.text(12, 20).strip(), "Dati conglobati nella Diocesi di R O M A")
        s.answer("1")
        wait_main_menu(s)
        s.answer("5")
        self.assert_ended_cleanly(s, 0)
        self.assertEqual(s.stderr(), "")


if __name__ == "__main__":
    unittest.main()
