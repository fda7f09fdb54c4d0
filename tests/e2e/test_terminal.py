"""End-to-end tests of the terminal around the program: a window resized below 80x25 while a
table page or a prompt is shown, a window too small from the start, the black margins of the
title screen, a terminal of 8 colours, and a walk through every scope of the sample yearbook
in data/.

Data: the screens captured before a resize are compared cell by cell (glyph, colours, blink)
with the ones redrawn after it.
"""

import os
import unittest

import fixtures
from harness import (AREA_PROMPT, BLACK, DIOCESE_PROMPT, MAIN_PROMPT, NARROW_TOP,
                     NO_DATA_PROMPT, RED, REGION_PROMPT, WIDE_BOTTOM, WRONG_CODE, YELLOW,
                     E2ECase, to_main_menu, wait_action_menu, wait_main_menu, wait_prompt,
                     wait_title)
from test_screens import MAIN_MENU

SAMPLE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                       "data"))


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

    def test_resize_during_a_table_page_keeps_the_page_and_its_wait(self):
        data = fixtures.yearbook(self.folder("yearbook"))
        s = self.start(data)
        to_main_menu(s)
        s.answer("1")
        wait_action_menu(s)
        s.answer("1")
        before = s.wait_text(24, 1, WIDE_BOTTOM)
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

    def test_a_window_too_small_at_start_shows_the_notice_then_the_title(self):
        data = fixtures.yearbook(self.folder("yearbook"))
        s = self.start(data, width=70, height=20)
        s.wait_anywhere(notice(70, 20))
        s.resize(80, 25)
        wait_title(s)
        s.keys("Space")
        wait_main_menu(s)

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
