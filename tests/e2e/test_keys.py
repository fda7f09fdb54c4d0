"""End-to-end tests of the keys that real terminals send: the numeric keypad in application
mode, Alt combinations (an Esc and a key at once), keys held with Shift, Ctrl or Alt, and
characters outside code page 437, under the terminal types that describe them differently.

Data: each key is sent as the very bytes a terminal sends for it (`send-keys -H`), so what
reaches the program does not depend on tmux's own key tables. tmux-256color and xterm describe
the modified keys, screen-256color describes none of them; xterm describes the keypad, the
other two do not.
"""

import unittest

import fixtures
from harness import (MAIN_PROMPT, NARROW_TOP, E2ECase, to_main_menu, wait_action_menu,
                     wait_main_menu, wait_prompt, wait_title)
from test_viewer import full_view

ESC = b"\x1b"

# The application-mode keypad: Esc, O and a letter per key.
KEYPAD = {c: ESC + b"O" + bytes([f]) for c, f in zip("0123456789.+-*/", b"pqrstuvwxynkmjo")}
KEYPAD_ENTER = ESC + b"OM"

# What xterm-like terminals send for the modified keys.
MODIFIED_KEYS = [
    # what, the bytes, the terminal types to try it on
    ("Shift+F1", ESC + b"[1;2P", ("tmux-256color", "screen-256color", "xterm")),
    ("Ctrl+Left", ESC + b"[1;5D", ("tmux-256color", "screen-256color", "xterm")),
    ("Shift+Up", ESC + b"[1;2A", ("tmux-256color", "screen-256color", "xterm")),
    ("Alt+F1", ESC + b"[1;3P", ("tmux-256color",)),
    ("Ctrl+PgDn", ESC + b"[6;5~", ("tmux-256color",)),
    ("Ctrl+Shift+Right", ESC + b"[1;6C", ("screen-256color",)),
    ("a sequence of no key", ESC + b"[1;9A", ("tmux-256color",)),
    ("€", "€".encode(), ("tmux-256color",)),
    ("ł", "ł".encode(), ("tmux-256color",)),
]


class KeysTest(E2ECase):
    """Keys as terminals send them, at the title's wait, at prompts and on table pages."""

    def setUp(self):
        super().setUp()
        self.data = fixtures.yearbook(self.folder("yearbook"))

    def main_menu_echo(self, session, answer: str, what: str):
        """Waits for the main menu's answer field to show `answer`."""
        return wait_prompt(session, 21, 13, MAIN_PROMPT, answer, what)

    def test_the_keypad_types_what_it_shows_and_its_enter_ends_the_answer(self):
        for term in ("tmux-256color", "screen-256color", "xterm"):
            with self.subTest(term=term):
                s = self.start(self.data, term=term)
                to_main_menu(s)
                for group in ("0123456789", ".+-*/"):
                    s.send_bytes(b"".join(KEYPAD[c] for c in group))
                    self.main_menu_echo(s, group, "the keypad's %s typed" % group)
                    # An Esc alone still clears the answer.
                    s.send_bytes(ESC)
                    self.main_menu_echo(s, "", "the answer cleared by Esc")
                s.send_bytes(KEYPAD["1"])
                s.send_bytes(KEYPAD_ENTER)
                screen = wait_action_menu(s)
                self.assertEqual(screen.text(7, 22).strip(), "dati NAZIONALI", screen.dump())
                s.close()

    def test_modified_keys_and_foreign_characters_end_the_wait_and_type_nothing(self):
        for what, data, terms in MODIFIED_KEYS:
            for term in terms:
                with self.subTest(what, term=term):
                    s = self.start(self.data, term=term)
                    wait_title(s)
                    s.send_bytes(data)
                    wait_main_menu(s)
                    # At a prompt the key neither types nor removes anything.
                    s.type("2")
                    self.main_menu_echo(s, "2", "the echo of 2")
                    s.send_bytes(data)
                    s.type("3")
                    self.main_menu_echo(s, "23", "the echo of 2 and 3 around the key")
                    s.close()

    def test_an_esc_with_a_key_at_once_is_one_alt_key(self):
        # Alt+x on the first table page turns one page, not two.
        s = self.start(self.data)
        to_main_menu(s)
        s.answer("1")
        wait_action_menu(s)
        s.answer("1")
        views = full_view("N061", 0)
        s.wait(lambda sc: sc.lines() == views[0][1], "the first page")
        s.send_bytes(ESC + b"x")
        s.wait(lambda sc: sc.lines() == views[1][1] and sc.line(2) == NARROW_TOP,
               "the second page")
        s.keys("Space")
        s.wait(lambda sc: sc.lines() == views[2][1], "the middle view after one more key")
        s.close()

        cases = [
            # what, typed at the main menu before the Alt key, the Alt key
            ("Alt+5 at the title", None, ESC + b"5"),
            ("Alt+5 at a prompt", "2", ESC + b"5"),
            ("Alt+Shift+Q at a prompt", "2", ESC + b"Q"),
            ("Alt+F1 as Esc and F1", "2", ESC + ESC + b"OP"),
        ]
        for what, typed, data in cases:
            with self.subTest(what):
                s = self.start(self.data)
                wait_title(s)
                if typed is None:
                    s.send_bytes(data)
                    wait_main_menu(s)
                    s.type("1")
                    self.main_menu_echo(s, "1", "the echo of 1 alone")
                else:
                    s.keys("Space")
                    wait_main_menu(s)
                    s.type(typed)
                    self.main_menu_echo(s, typed, "the echo of " + typed)
                    s.send_bytes(data)
                    s.type("1")
                    self.main_menu_echo(s, typed + "1", "the echo of %s and 1" % typed)
                s.close()


if __name__ == "__main__":
    unittest.main()
