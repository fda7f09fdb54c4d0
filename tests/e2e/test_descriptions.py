"""End-to-end tests of hostile terminal descriptions, compiled by `tic -x` into a folder of the
test's own and named by TERMINFO: capabilities whose parameters are strings (%s, %l) where the
program gives numbers, compiled files corrupted in their tables, and a leave string longer than
any fixed buffer. None of them may crash the program or leave the terminal broken: an unusable
cursor move refuses the terminal in Italian, unusable colours or moves fall back to what the
program does without them, a corrupt file counts as no description at all.

Data: each description is "hostile", the pane's own tmux-256color with the capabilities of the
case put over it (`use=`); the corrupt files are that description with one part of it changed,
found by reading the compiled file's own header (term(5)).
"""

import os
import shutil
import struct
import subprocess
import unittest

import fixtures
import harness
from harness import E2ECase, WIDE_BOTTOM, to_main_menu, wait_action_menu

NAME = "hostile"


class DescriptionsTest(E2ECase):
    """Descriptions that try to break the program."""

    def setUp(self):
        super().setUp()
        if shutil.which("tic") is None:
            harness.missing_part(self, "tic is missing (Debian package ncurses-bin)")
        self.data = fixtures.yearbook(self.folder("yearbook"))

    def compile(self, capabilities: str) -> str:
        """Compiles "hostile" with `capabilities` (terminfo source, each ended by a comma) over
        tmux-256color into a new folder, and returns the folder."""
        self.runs += 1
        folder = self.folder("terminfo%d" % self.runs)
        source = os.path.join(folder, "hostile.src")
        with open(source, "w") as f:
            f.write("%s|a hostile terminal,\n\t%s\n\tuse=tmux-256color,\n" % (NAME, capabilities))
        subprocess.run(["tic", "-x", "-o", folder, source], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return folder

    def start_under(self, folder: str):
        """Starts the program on "hostile" as compiled into `folder`."""
        return self.start(self.data, term=NAME, environment={"TERMINFO": folder})

    def assert_runs_and_ends(self, s):
        """Walks the title, the main menu and a table page, and ends from the main menu."""
        to_main_menu(s)
        s.answer("1")
        wait_action_menu(s)
        s.answer("1")
        s.wait_text(24, 1, WIDE_BOTTOM)
        for _ in range(5):  # the other pages and the text
            s.keys("Space")
        s.wait(lambda sc: sc.text(1, 34, 8) == "MARENSIO", "the main menu again")
        s.answer("5")
        self.assert_ended_cleanly(s, 0)

    def test_string_parameters_are_never_expanded(self):
        refused = "annuario: il terminale non sa posizionare il cursore (TERM=%s)\n" % NAME
        cases = [
            # the capability, the program's answer: refused, or a run on its fallback
            (r"cup=\E[%i%p1%s;%p2%dH,", refused),
            (r"cup=\E[%i%p1%l%d;%p2%dH,", refused),
            (r"setaf=\E[3%p1%sm,", None),
            (r"setab=\E[4%p1%l%dm,", None),
            (r"cuf=\E[%p1%sC,", None),
            (r"ech=\E[%p1%l%dX,", None),
        ]
        for capability, says in cases:
            with self.subTest(capability):
                s = self.start_under(self.compile(capability))
                if says is None:
                    self.assert_runs_and_ends(s)
                    self.assertEqual(s.stderr(), "")
                else:
                    self.assert_ended_cleanly(s, 2)
                    self.assertEqual(s.stderr(), says)
                s.close()

    def test_a_leave_string_of_any_length_goes_out_whole(self):
        # rmcup comes last: cut anywhere, the normal screen does not come back.
        s = self.start_under(self.compile(r"rmcup=%s\E[?1049l," % (r"\E[0m" * 400)))
        to_main_menu(s)
        s.answer("5")
        self.assert_ended_cleanly(s, 0)

    def test_a_corrupt_compiled_description_counts_as_none(self):
        base_folder = self.compile("")
        with open(os.path.join(base_folder, NAME[0], NAME), "rb") as f:
            base = f.read()
        parts = layout(base)
        far = 0x3d00  # an offset this much further lies far outside the file

        def moved(at: int, by: int):
            return lambda b: put16(b, at, get16(b, at) + by)

        cases = [
            ("an extended name far past its table", moved(parts["name_offsets"] + 2 * 20, far)),
            ("every extended name past its table",
             lambda b: b"".join([b[:parts["name_offsets"]]] +
                                [struct.pack("<h", 0x7000)] * parts["names"] +
                                [b[parts["name_offsets"] + 2 * parts["names"]:]])),
            ("an extended value far past its table", moved(parts["ext_offsets"] + 2 * 3, far)),
            ("a string far past its table", moved(parts["offsets"] + 2 * 10, far)),
            ("an extended table larger than the file", lambda b: put16(b, parts["ext"] + 8, 0x7fff)),
            ("the file cut inside the extended names", lambda b: b[:len(b) - 40]),
        ]
        refused = "annuario: terminale sconosciuto (TERM=%s)\n" % NAME
        for what, corrupt in cases:
            with self.subTest(what):
                self.runs += 1
                folder = self.folder("corrupt%d" % self.runs)
                os.makedirs(os.path.join(folder, NAME[0]))
                with open(os.path.join(folder, NAME[0], NAME), "wb") as f:
                    f.write(corrupt(base))
                s = self.start_under(folder)
                self.assert_ended_cleanly(s, 2)
                self.assertEqual(s.stderr(), refused)
                s.close()


def get16(data: bytes, at: int) -> int:
    """The little-endian 16-bit number at `at`."""
    return struct.unpack_from("<h", data, at)[0]


def put16(data: bytes, at: int, value: int) -> bytes:
    """`data` with the 16-bit number at `at` set to `value`."""
    return data[:at] + struct.pack("<H", value & 0xFFFF) + data[at + 2:]


def layout(data: bytes) -> dict:
    """Where the parts of a compiled description with extended capabilities begin (term(5))."""
    magic, names, flags, numbers, strings, table = struct.unpack_from("<6h", data)
    width = 4 if magic == 0o1036 else 2
    at = 12 + names + flags
    at += at % 2
    at += numbers * width
    offsets = at
    at += strings * 2 + table
    at += at % 2
    ext = at
    ext_flags, ext_numbers, ext_strings, _, _ = struct.unpack_from("<5h", data, ext)
    at = ext + 10 + ext_flags
    at += at % 2
    at += ext_numbers * width
    return {"offsets": offsets, "ext": ext, "ext_offsets": at,
            "name_offsets": at + 2 * ext_strings,
            "names": ext_flags + ext_numbers + ext_strings}


if __name__ == "__main__":
    unittest.main()
