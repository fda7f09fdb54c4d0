"""End-to-end tests of the screen table viewer: the five screens of layouts 0 and 1 with the text
page, the single page of layout 2, and the tables whose files end the view early.

Data: each test writes a yearbook whose table lines name their file and their place
("│ N061 riga 047 ....│"), so each expected screen is a list of 25 rows built from line numbers.
"""

import os
import unittest

import fixtures
from fixtures import table_line
from harness import (BLACK, NARROW_BOTTOM, NARROW_TOP, WIDE_BOTTOM, YELLOW, E2ECase,
                     to_main_menu, wait_action_menu, wait_main_menu, wait_prompt)
from harness import REGION_PROMPT

# A text file of 15 lines: the second holds a comma and fills two rows, the third loses its
# leading blanks, the fourth its quotes but not its comma; only 12 rows are shown.
TEXTS = ["Nota %d" % i for i in range(1, 16)]
TEXTS[1] = "prima parte,seconda parte"
TEXTS[2] = "   rientrata"
TEXTS[3] = '"tra virgolette, con virgola"'
TEXT_PAGE = (["Nota 1", "prima parte", "seconda parte", "rientrata", "tra virgolette, con virgola"]
             + ["Nota %d" % i for i in range(5, 12)])

# The keys that end the waits of a view's screens, one a screen.
KEYS = ("Space",) * 5


def full_view(name: str, layout: int):
    """Returns the five expected screens of a layout-0 or layout-1 view of table `name`."""

    def lines(first, last):
        return [table_line(name, k) for k in range(first, last + 1)]

    first = lines(1, 23) + [WIDE_BOTTOM, ""]
    second = lines(1, 1) + [NARROW_TOP] + lines(25, 46) + [""]
    if layout == 0:
        middle = lines(41, 62) + [NARROW_BOTTOM, "", ""]
        last = lines(1, 1) + [NARROW_TOP] + lines(64, 83) + ["", "", ""]
    else:
        middle = lines(40, 46) + lines(47, 61) + [NARROW_BOTTOM, "", ""]
        last = lines(1, 1) + [NARROW_TOP] + lines(64, 84) + ["", ""]
    text = TEXT_PAGE + [""] * 13
    return [("first page", first), ("second page", second), ("middle view", middle),
            ("last page", last), ("text page", text)]


class ViewerTest(E2ECase):
    """The viewer's pages, reached from the scope screens."""

    def assert_view_screen(self, screen, expected, what):
        """Asserts a viewer screen: its rows, and yellow on black everywhere."""
        self.assertEqual(screen.lines(), expected, "%s:\n%s" % (what, screen.dump()))
        for row in range(1, 26):
            for col in range(1, 81):
                cell = screen.cell(row, col)
                self.assertEqual((cell.bg, cell.blink), (BLACK, False), (what, row, col))
                if cell.ch != " ":
                    self.assertEqual(cell.fg, YELLOW, (what, row, col))

    def walk(self, session, screens, keys=KEYS):
        """Waits for each expected screen in turn, checks it and presses its key."""
        for (what, expected), key in zip(screens, keys):
            screen = session.wait(lambda s: s.lines() == expected, what)
            self.assert_view_screen(screen, expected, what)
            self.assertFalse(screen.cursor[2], "the cursor is hidden on the " + what)
            session.keys(key)

    def test_the_layouts_of_a_table(self):
        short_page = [""] + fixtures.table_lines("D0611", 14) + [""] * 10
        cases = [
            # what is shown, the register's statuses, the table data file and its lines, the
            # table text file (None: none is written) and its lines, the answers from the main
            # menu to the table-action menu, the screens, the keys that end their waits
            ("layout 0, a national table and its text", {}, "N061", 90, "NT061", TEXTS,
             ["1"], full_view("N061", 0), KEYS),
            # Function keys, cursor keys, Enter and Esc end a page's wait like any other key.
            ("layout 1, an area table without its line 62", {}, "N062", 84, "NT062", TEXTS,
             ["2", "1"], full_view("N062", 1), ("F1", "Up", "Enter", "Escape", "PageDown")),
            # Any status but 0 and 2 is a full table.
            ("layout 1, a diocese table", {7: 5}, "D067", 84, "DT067", TEXTS, ["4", "7"],
             full_view("D067", 1), KEYS),
            # No text file exists: layout 2 never opens it, the main menu follows the one page.
            ("layout 2, a short diocese table on one page", {11: 2}, "D0611", 20, None, None,
             ["4", "11"], [("the short table", short_page)], KEYS),
        ]
        for what, statuses, name, count, text_name, texts, route, screens, keys in cases:
            with self.subTest(what):
                data = self.folder(name)
                fixtures.write_register(data, statuses)
                fixtures.write_table(data, name, text_name, fixtures.table_lines(name, count),
                                     texts)
                s = self.start(data)
                to_main_menu(s)
                for answer in route:
                    s.answer(answer)
                wait_action_menu(s)
                s.answer("1")
                self.walk(s, screens, keys)
                wait_main_menu(s)
                s.close()

    def test_views_ended_early_lead_back_to_a_working_main_menu(self):
        n061 = fixtures.table_lines("N061", 83)
        first = n061[:23] + [WIDE_BOTTOM, ""]
        second = n061[:1] + [NARROW_TOP] + n061[24:46] + [""]
        views = full_view("N061", 0)
        cases = [
            # what is wrong, data lines (None: no data file), text lines (None: no text
            # file), the screens shown before the main menu comes back
            ("table of 50 lines", n061[:50], ["Nota"], [("first", first), ("second", second)]),
            ("no text file", n061, None, views[:4]),
            ("empty table", [], ["Nota"], [("black page", [""] * 25)]),
            ("no table data file", None, ["Nota"], []),
        ]
        for what, lines, texts, screens in cases:
            with self.subTest(what):
                data = self.folder(what.replace(" ", "_"))
                fixtures.write_register(data)
                if lines is not None:
                    fixtures.write_lines(os.path.join(data, "N061"), lines)
                if texts is not None:
                    fixtures.write_lines(os.path.join(data, "NT061"), texts)
                fixtures.write_table(data, "R061", "RT061", fixtures.table_lines("R061", 83),
                                     ["Nota"])
                s = self.start(data)
                to_main_menu(s)
                s.answer("1")
                if lines is not None:
                    wait_action_menu(s)
                    s.answer("1")
                self.walk(s, screens)
                wait_main_menu(s)
                # No file was left open: another table opens and shows.
                s.answer("3")
                wait_prompt(s, 11, 20, REGION_PROMPT, what="the region prompt")
                s.answer("1")
                wait_action_menu(s)
                s.answer("1")
                s.wait_text(24, 1, WIDE_BOTTOM)
                s.close()


if __name__ == "__main__":
    unittest.main()
