"""End-to-end tests of the title screen, the main menu, the table-action menu and the four scope
screens, each on a small yearbook of the test's own, with texts and colours read back from the
terminal.

Data: each test writes a yearbook (fixtures.yearbook) into its temporary folder, starts the
program there and checks the screens cell by cell: the glyph, the PC foreground and background
and blink.
"""

import unittest
from typing import List, NamedTuple, Optional, Tuple

import fixtures
from harness import (ACTION_PROMPT, AREA_PROMPT, BLACK, CYAN, DIOCESE_PROMPT, GREEN,
                     LIGHT_BLUE, LIGHT_RED, MAGENTA, MAIN_PROMPT, NO_DATA_PROMPT, RED,
                     REGION_PROMPT, WRONG_CODE, YELLOW, E2ECase, to_main_menu, wait_action_menu,
                     wait_main_menu, wait_prompt, wait_title)

BLANK = "║" + " " * 38 + "║"
DOUBLE = "═" * 38

# The title screen: each row's 40 characters and the highlighted spans on it (first column,
# length, foreground), all in title-screen columns 1-40.
TITLE_ROWS = [
    ("╔" + DOUBLE + "╗", []),
    ("║" + " " * 14 + "QUARVELLO" + " " * 15 + "║", []),
    (BLANK, []), (BLANK, []), (BLANK, []), (BLANK, []),
    ("║" + " " * 15 + "VELDORAN" + " " * 15 + "║", []),
    ("╠" + DOUBLE + "╣", []),
    (BLANK, []),
    ("║" + " " * 11 + "    TESSORIA    " + " " * 11 + "║", [(13, 16, RED)]),
    ("║" + " " * 38 + "║", [(8, 27, RED)]),
    ("║" + " " * 5 + "NELLE SCUOLE STATALI ITALIANE" + " " * 4 + "║", [(7, 29, RED)]),
    (BLANK, []),
    ("║" + " " * 6 + "A N N U A R I O    2 0 0 6 " + " " * 5 + "║", [(8, 27, MAGENTA)]),
    ("║" + " " * 7 + " (anno scolastico 05/06)" + " " * 7 + "║", [(9, 24, MAGENTA)]),
    (BLANK, []), (BLANK, []),
    ("║              a cura di               ║", []),
    ("║" + " " * 15 + "BRONDELL" + " " * 15 + "║", []),
    ("╠" + DOUBLE + "╣", []),
    (BLANK, []),
    ("║   PREMERE UN TASTO PER CONTINUARE    ║", [(3, 36, RED)]),
    ("╚" + DOUBLE + "╝", []),
    (" " * 40, []),
    (" " * 40, []),
]

# The main menu's texts: row, column, text, foreground, background.
MAIN_MENU = [
    (1, 22, " " * 12 + "MARENSIO" + " " * 12, YELLOW, RED),
    (2, 18, " " * 16 + "VELDORAN" + " " * 16, YELLOW, RED),
    (4, 16, " " * 19 + "TESSORIA" + " " * 19, YELLOW, RED),
    (5, 16, "            NELLE SCUOLE ITALIANE             ", YELLOW, RED),
    (7, 24, "  ANNUARIO 2006 (a.s. 05/06) ", YELLOW, RED),
    (10, 20, "          1. dati NAZIONALI          ", CYAN, RED),
    (12, 20, "        2. dati NORD-CENTRO-SUD      ", CYAN, RED),
    (14, 20, "    3. dati per REGIONE PASTORALE    ", CYAN, RED),
    (16, 20, "          4. dati per DIOCESI        ", CYAN, RED),
    (18, 20, "              5. USCITA              ", CYAN, RED),
    (21, 13, MAIN_PROMPT, LIGHT_BLUE, RED),
]

# The table-action menu, drawn over a scope screen from row 12 on.
ACTION_MENU = [
    (12, 23, "          1. VISIONE TABELLA         "),
    (14, 23, " " * 37),
    (16, 23, "    3. VISIONE E STAMPA TABELLA      "),
    (18, 23, "          4. MENU' PRINCIPALE        "),
    (20, 23, "              5. USCITA              "),
    (22, 13, ACTION_PROMPT),
]

VELDORAN = " " * 16 + "VELDORAN" + " " * 15
ANNUARIO = "     ANNUARIO ZEB -  edizione 2006     "

REGION_LIST = [
    " 1. ABRUZZO MOLISE   5. EMILIA ROMAGNA       9. MARCHE          13. SICILIA    ",
    " 2. BASILICATA       6. LAZIO               10. PIEMONTE        14. TOSCANA    ",
    " 3. CALABRIA         7. LIGURIA             11. PUGLIA          15. TRIVENETO  ",
    " 4. CAMPANIA         8. LOMBARDIA           12. SARDEGNA        16. UMBRIA     ",
]

NOT_SENT = "  Questa Diocesi non ha trasmesso i dati !  "
IN_ROME = "  Dati conglobati nella Diocesi di R O M A  "

# A text on a screen: row, column, text, foreground and background (None: not checked).
Text = Tuple[int, int, str, Optional[int], Optional[int]]


class CodeScreen(NamedTuple):
    """A scope screen that asks for a code: how it is reached and what it shows."""
    name: str
    choice: str  # the main-menu answer that leads to it
    texts: List[Text]  # what stands above the prompt
    empty_rows: List[int]  # rows that are empty while it asks
    prompt: Text
    refused: List[str]  # answers it refuses, one after the other
    blanked: int  # the blanks behind the prompt once a refused answer is wiped
    after_refusal: List[Text]  # what stands after each refusal
    empty_after_refusal: List[int]
    accepted: str
    after_accepting: List[Text]  # what stands above the table-action menu
    action_menu: bool  # whether the table-action menu is checked too
    table: str  # the table data file that answer 1 then shows


CODE_SCREENS = [
    CodeScreen(
        name="area", choice="2",
        texts=[(1, 22, VELDORAN, RED, BLACK), (3, 22, ANNUARIO, GREEN, RED),
               (5, 15, " dati per circoscrizione: NORD (1) - CENTRO (2) - SUD (3)", GREEN,
                RED)],
        empty_rows=[],
        prompt=(7, 14, AREA_PROMPT, GREEN, RED),
        refused=["4", "-1"],  # answers of up to two characters are wiped
        blanked=2,
        after_refusal=[(7, 14, AREA_PROMPT + "  ", GREEN, RED)],
        empty_after_refusal=[8],
        accepted="2",
        after_accepting=[(7, 14, AREA_PROMPT + "2", GREEN, RED)],
        action_menu=True,
        table="N063"),
    CodeScreen(
        name="region", choice="3",
        texts=[(1, 22, VELDORAN, RED, BLACK), (2, 22, ANNUARIO, GREEN, RED),
               (3, 28, " dati per REGIONE PASTORALE ", GREEN, RED),
               (5, 25, " Codici assegnati alle REGIONI PASTORALI ", GREEN, RED)] +
              [(row, 1, text, GREEN, RED) for row, text in enumerate(REGION_LIST, start=6)],
        empty_rows=[10],
        prompt=(11, 20, REGION_PROMPT, RED, GREEN),
        refused=["17"],
        blanked=2,
        # What the blanking left behind the new prompt is green on red.
        after_refusal=[(11, 20, REGION_PROMPT, RED, GREEN), (11, 62, "   ", None, RED)],
        empty_after_refusal=[],
        accepted="10",
        after_accepting=[(11, 20, REGION_PROMPT + "10", RED, GREEN)],
        action_menu=False,
        table="R0610"),
    CodeScreen(
        name="diocese", choice="4",
        texts=[(1, 21, VELDORAN, RED, BLACK), (3, 21, ANNUARIO, GREEN, RED),
               (5, 31, " dati per DIOCESI ", GREEN, RED)],
        empty_rows=[],
        prompt=(7, 15, DIOCESE_PROMPT, RED, GREEN),
        refused=["227"],
        blanked=3,
        after_refusal=[(7, 14, " ", None, RED), (7, 15, DIOCESE_PROMPT, RED, GREEN)],
        empty_after_refusal=[],
        accepted="1",
        after_accepting=[(9, 1, "D i o c e s i  di :", RED, GREEN), (9, 20, " " * 9, None, GREEN),
                         (9, 29, "Avezzano".ljust(31), RED, GREEN), (9, 60, " " * 21, None, None)],
        action_menu=True,
        table="D061"),
]


class ScreensTest(E2ECase):
    """The title screen, the menus and the scope screens."""

    def setUp(self):
        super().setUp()
        self.data = fixtures.yearbook(self.folder("yearbook"), statuses={24: 0, 79: 0, 85: 0},
                                      regions=(10,), dioceses=(1, 86), short_dioceses=(11,))

    def assert_texts(self, screen, texts):
        """Asserts each (row, column, text, foreground, background) of `texts`; a colour given
        as None is not checked."""
        for row, col, text, fg, bg in texts:
            self.assert_text(screen, row, col, text, fg=fg, bg=bg)

    def assert_action_menu(self, screen):
        """Asserts the table-action menu in red on green."""
        for row, col, text in ACTION_MENU:
            self.assert_text(screen, row, col, text, fg=RED, bg=GREEN, blink=False)

    def test_title_screen_is_a_cyan_box_of_40_columns_in_the_middle(self):
        s = self.start(self.data)
        screen = wait_title(s)
        for row, (text, spans) in enumerate(TITLE_ROWS, start=1):
            self.assert_text(screen, row, 21, text)
            for col in range(1, 41):
                colour = (BLACK, CYAN)
                for first, length, fg in spans:
                    if first <= col < first + length:
                        colour = (fg, BLACK)
                cell = screen.cell(row, 20 + col)
                self.assertEqual((cell.fg, cell.bg, cell.blink), colour + (False,),
                                 "title row %d, column %d" % (row, col))
            # Outside the 40 columns the terminal stays black.
            self.assertEqual(screen.text(row, 1, 20) + screen.text(row, 61, 20), " " * 40)
            self.assertEqual({bg for _, bg, _ in screen.colours(row, 1, 20)}, {BLACK})
            self.assertEqual({bg for _, bg, _ in screen.colours(row, 61, 20)}, {BLACK})

    def test_main_menu_texts_and_colours(self):
        s = self.start(self.data)
        screen = to_main_menu(s)
        written = set()
        for row, col, text, fg, bg in MAIN_MENU:
            self.assert_text(screen, row, col, text, fg=fg, bg=bg, blink=False)
            written.update((row, c) for c in range(col, col + len(text)))
        for row in range(1, 26):
            for col in range(1, 81):
                if (row, col) not in written:
                    cell = screen.cell(row, col)
                    self.assertEqual((cell.ch, cell.bg), (" ", BLACK), "row %d col %d" %
                                     (row, col))

    def test_three_wrong_answers_leave_one_blinking_message(self):
        s = self.start(self.data)
        to_main_menu(s)
        for answer in ("0", "abc", "1.5"):
            s.type(answer)
            wait_prompt(s, 21, 13, MAIN_PROMPT, answer, "the echo of %r" % answer)
            s.keys("Enter")
            screen = s.wait(lambda sc: sc.text(23, 13, len(WRONG_CODE)) == WRONG_CODE and
                            sc.text(21, 13, len(MAIN_PROMPT) + 3) == MAIN_PROMPT + "   ",
                            "the message after %r" % answer)
            self.assert_text(screen, 23, 13, WRONG_CODE, fg=YELLOW, bg=RED, blink=True)
            self.assert_text(screen, 21, 13, MAIN_PROMPT, fg=LIGHT_BLUE, bg=RED, blink=False)
            # The blanking of the old answer in light red stays behind the prompt.
            self.assert_text(screen, 21, 66, "   ", fg=LIGHT_RED, bg=RED)
            self.assertEqual(screen.joined().count(WRONG_CODE.strip()), 1, screen.dump())
            for row in (22, 24, 25):
                self.assertEqual(screen.line(row), "", screen.dump())
        # The menu still answers: 5 ends the program.
        s.answer("5")
        self.assert_ended_cleanly(s)

    def test_a_later_main_menu_looks_like_the_first(self):
        s = self.start(self.data)
        first = to_main_menu(s)
        s.answer("1")
        wait_action_menu(s)
        s.answer("4")
        again = wait_main_menu(s)
        # Blank cells may keep the foreground of the clearing; what shows must be the same.
        for row in range(1, 26):
            for col in range(1, 81):
                a, b = first.cell(row, col), again.cell(row, col)
                self.assertEqual((a.ch, a.bg, a.blink), (b.ch, b.bg, b.blink), (row, col))
                if a.ch != " ":
                    self.assertEqual(a.fg, b.fg, (row, col))

    def test_national_screen_and_a_wrong_action_answer(self):
        s = self.start(self.data)
        to_main_menu(s)
        s.answer("1")
        screen = wait_action_menu(s)
        self.assert_text(screen, 2, 22, VELDORAN, fg=RED, bg=BLACK)
        self.assert_text(screen, 4, 22, ANNUARIO, fg=GREEN, bg=RED)
        self.assert_text(screen, 7, 22, "             dati NAZIONALI            ", fg=GREEN,
                         bg=RED)
        self.assert_action_menu(screen)
        for row in (1, 3, 5, 6, 8, 9, 10, 11, 23, 24, 25):
            self.assertEqual(screen.line(row), "", "row %d:\n%s" % (row, screen.dump()))

        s.type("7")
        wait_prompt(s, 22, 13, ACTION_PROMPT, "7", "the echo of 7")
        s.keys("Enter")
        screen = s.wait(lambda sc: sc.text(23, 13, len(WRONG_CODE)) == WRONG_CODE and
                        sc.text(22, 13, len(ACTION_PROMPT) + 3) == ACTION_PROMPT + "   ",
                        "the wrong-code message under the action menu")
        self.assert_text(screen, 23, 13, WRONG_CODE, fg=YELLOW, bg=GREEN, blink=True)
        self.assert_text(screen, 22, 66, "   ", fg=LIGHT_RED, bg=GREEN)
        self.assert_action_menu(screen)
        # 1 now shows the national table.
        s.answer("1")
        s.wait_text(1, 1, fixtures.table_line("N061", 1))

    def test_scope_screens_refuse_a_code_then_open_the_chosen_table(self):
        for case in CODE_SCREENS:
            with self.subTest(case.name):
                s = self.start(self.data)
                to_main_menu(s)
                s.answer(case.choice)
                row, col, prompt, fg, bg = case.prompt
                screen = wait_prompt(s, row, col, prompt, what="the %s prompt" % case.name)
                self.assert_texts(screen, case.texts)
                self.assert_text(screen, row, col, prompt, fg=fg, bg=bg)
                for empty in case.empty_rows:
                    self.assertEqual(screen.line(empty), "", screen.dump())
                for answer in case.refused:
                    s.type(answer)
                    wait_prompt(s, row, col, prompt, answer, "the echo of %r" % answer)
                    s.keys("Enter")
                    screen = wait_prompt(s, row, col, prompt + " " * case.blanked,
                                         what="the blanked answer")
                    self.assert_texts(screen, case.after_refusal)
                    for empty in case.empty_after_refusal:
                        self.assertEqual(screen.line(empty), "", screen.dump())
                s.answer(case.accepted)
                screen = wait_action_menu(s)
                self.assert_texts(screen, case.after_accepting)
                if case.action_menu:
                    self.assert_action_menu(screen)
                s.answer("1")
                s.wait_text(1, 1, fixtures.table_line(case.table, 1))
                s.close()

    def test_dioceses_without_a_table(self):
        cases = [
            # code, row and column of the name, the name as shown, the message
            (24, 9, 29, "Lungro".ljust(31), NOT_SENT),
            (79, 9, 29, "Ostia (Dati inclusi nella dioc. di Roma)", IN_ROME),
            (85, 10, 1, "S.Paolo Fuori Le Mura (Dati inclusi nella dioc. di Roma)", IN_ROME),
        ]
        for code, row, col, name, message in cases:
            with self.subTest(code=code):
                s = self.start(self.data)
                to_main_menu(s)
                s.answer("4")
                s.answer(str(code))
                screen = wait_prompt(s, 19, 16, NO_DATA_PROMPT, what="the no-data menu")
                self.assert_text(screen, 9, 1, "D i o c e s i  di :", fg=RED, bg=GREEN)
                self.assert_text(screen, row, col, name, fg=RED, bg=GREEN)
                self.assert_text(screen, 12, 20, message, fg=RED, bg=GREEN, blink=True)
                self.assert_text(screen, 15, 23, "          1. MENU' PRINCIPALE        ",
                                 fg=RED, bg=GREEN, blink=False)
                self.assert_text(screen, 17, 23, "              2. USCITA              ",
                                 fg=RED, bg=GREEN, blink=False)
                self.assert_text(screen, 19, 16, NO_DATA_PROMPT, fg=RED, bg=GREEN)
                for empty in (13, 14, 16, 18, 20, 21, 22):
                    self.assertEqual(screen.line(empty), "", screen.dump())
                # 1 leads back to a working main menu.
                s.answer("1")
                wait_main_menu(s)
                s.answer("1")
                wait_action_menu(s)
                s.close()

    def test_a_rome_diocese_with_a_table_opens_it(self):
        s = self.start(self.data)
        to_main_menu(s)
        s.answer("4")
        s.answer("86")
        screen = wait_action_menu(s)
        self.assert_text(screen, 10, 1, "S.Maria Grottaferrata (Dati inclusi nella dioc. di Roma)",
                         fg=RED, bg=GREEN)
        self.assertEqual(screen.text(9, 20), " " * 61)
        s.answer("1")
        s.wait_text(1, 1, fixtures.table_line("D0686", 1))

    def test_refusals_beep_once_and_a_diocese_without_data_twice(self):
        s = self.start(self.data)
        to_main_menu(s)
        s.answer("9")  # a wrong main-menu answer shows its message, without a tone
        s.wait_text(23, 13, WRONG_CODE)
        s.answer("2")
        for count, answer in enumerate(("0", ""), start=1):
            wait_prompt(s, 7, 14, AREA_PROMPT + "  ", what="the area prompt")
            s.answer(answer)
            s.wait_bells(count)
        s.answer("1")
        wait_action_menu(s)
        s.answer("4")
        wait_main_menu(s)
        s.answer("4")
        s.answer("227")
        s.wait_bells(3)
        wait_prompt(s, 7, 15, DIOCESE_PROMPT + "   ", what="the diocese prompt again")
        s.answer("24")
        wait_prompt(s, 19, 16, NO_DATA_PROMPT, what="the no-data menu")
        s.wait_bells(5)
        s.answer("2")
        # The program ends only once its tones have played, so the count is complete now.
        self.assert_ended_cleanly(s)
        s.wait_bells(5)
        self.assertEqual(s.bells(), 5)

    def test_editing_keys_of_an_answer(self):
        cases = [
            # what is typed at the main menu prompt (texts, and tmux key names in brackets),
            # the screen it leads to after Enter
            (["12", "[BSpace]"], "action menu"),
            (["34", "[Left]"], "region prompt"),
            (["99", "[Escape]", "4"], "diocese prompt"),
            ([" 3abc"], "region prompt"),
            (["è", "[Tab]", "[F5]", "[DC]", "1"], "action menu"),  # keys an answer ignores
            (["1e40"], "main menu afresh"),  # too large for a number
        ]
        for typed, leads_to in cases:
            with self.subTest(typed=typed):
                s = self.start(self.data)
                to_main_menu(s)
                for item in typed:
                    if item.startswith("["):
                        s.keys(item[1:-1])
                    else:
                        s.type(item)
                s.keys("Enter")
                if leads_to == "action menu":
                    wait_action_menu(s)
                elif leads_to == "region prompt":
                    wait_prompt(s, 11, 20, REGION_PROMPT, what="the region prompt")
                elif leads_to == "diocese prompt":
                    wait_prompt(s, 7, 15, DIOCESE_PROMPT, what="the diocese prompt")
                else:
                    s.wait(lambda sc: sc.text(21, 66, 4) == "    ", "the emptied answer field")
                    screen = wait_main_menu(s)
                    self.assertNotIn("CODICE SBAGLIATO", screen.joined())
                    s.answer("1")
                    wait_action_menu(s)
                s.close()

    def test_keys_typed_ahead_are_taken_in_order(self):
        s = self.start(self.data)
        # Typed before the title screen is up: its wait takes the first key, the menus the rest.
        s.keys("F1")
        s.type("1")
        s.keys("Enter")
        screen = wait_action_menu(s)
        self.assert_text(screen, 7, 22, "             dati NAZIONALI            ")


if __name__ == "__main__":
    unittest.main()
