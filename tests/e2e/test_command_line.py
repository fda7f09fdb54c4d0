"""End-to-end tests of the command line as a whole: a line that the program refuses is told in
one Italian line that names the wrong word and points to the help, with status 2, before the
terminal is touched, and creates nothing, wherever it runs.

Data: a folder holding a copy of the sample yearbook (data/) as "data", the program started
there on a terminal of its own (a pty, and a tmux pane); what it writes on the terminal, on
stderr, and what the folder holds after.
"""

import os
import pty
import shutil
import subprocess
import termios

import harness
from harness import END_MARK, E2ECase

SAMPLE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                       "data"))
HELP = "; per l'aiuto: annuario --help"


def tree(folder: str):
    """Every path below `folder`, relative to it."""
    found = []
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found)


class CommandLineTest(E2ECase):
    """Refused command lines."""

    def test_a_refused_line_is_told_before_the_terminal_is_touched_and_creates_nothing(self):
        cases = [
            # the arguments, the line on stderr before the pointer to the help
            (["--hepl"], 'annuario: opzione sconosciuta "--hepl"'),
            (["-x"], 'annuario: opzione sconosciuta "-x"'),
            (["--dati", "data", "--hepl"], 'annuario: opzione sconosciuta "--hepl"'),
            (["N061"], 'annuario: "N061" non è un\'opzione né una cartella'),
            (["data", "--esporta", "N061"], 'annuario: "data" non è un\'opzione'),
            (["--dati"], "annuario: --dati vuole il nome di una cartella"),
            # Each would once have made a folder named after the option.
            (["--esporta", "tutto", "--separatore", ","],
             "annuario: --esporta tutto vuole il nome di una cartella"),
            (["--esporta", "tutto", "--dati", "data"],
             "annuario: --esporta tutto vuole il nome di una cartella"),
            (["--dati", "data", "--esporta", "tutto", "out", "extra"],
             'annuario: "extra" non è un\'opzione'),
            (["--dati", "data", "--esporta", "tutto", "out", "--formato", "pdf"],
             'annuario: --formato: nessun formato si chiama "pdf" (i formati: tabelle, lungo, '
             'html, xlsx)'),
            (["--formato", "tabelle"], "annuario: --formato vale solo con --esporta"),
            (["--diocesi", "cava", "--esporta", "N061"],
             "annuario: --diocesi e --esporta non vanno insieme"),
        ]
        here = self.folder("here")
        shutil.copytree(SAMPLE, os.path.join(here, "data"))
        before = tree(here)
        for args, message in cases:
            with self.subTest(args=args):
                # On a real terminal: not one byte may reach it, no mode may change.
                master, slave = pty.openpty()
                try:
                    modes = termios.tcgetattr(slave)
                    proc = subprocess.run([harness.BINARY, *args], cwd=here, stdin=slave,
                                          stdout=slave, stderr=subprocess.PIPE, timeout=10)
                    self.assertEqual(termios.tcgetattr(slave), modes)
                    os.set_blocking(master, False)
                    try:
                        written = os.read(master, 4096)
                    except BlockingIOError:
                        written = b""
                finally:
                    os.close(master)
                    os.close(slave)
                self.assertEqual((proc.returncode, proc.stderr.decode()),
                                 (2, message + HELP + "\n"))
                self.assertEqual(written, b"")
                self.assertEqual(tree(here), before)
        # The same in a terminal pane, as a user types it.
        for args, message in cases[:1] + cases[6:8]:
            with self.subTest("in a pane", args=args):
                s = self.start(here, args=args)
                self.assertEqual(s.wait_exit(), 2)
                self.assertEqual(s.stderr(), message + HELP + "\n")
                screen = s.wait(lambda screen: screen.find(END_MARK) is not None,
                                "the shell's mark")
                self.assertEqual(screen.joined().strip(), END_MARK, screen.dump())
                self.assertFalse(screen.alternate)
                self.assertTrue(harness.stty_is_sane(s.stty()), s.stty())
                self.assertEqual(tree(here), before)
                s.close()

    def test_outside_a_yearbook_the_export_points_to_dati_and_creates_nothing(self):
        here = self.folder("here")
        hint = "; per un'altra cartella: annuario --dati CARTELLA\n"
        cases = [
            (["--esporta", "diocesi:42"], "annuario: impossibile esportare la tabella D0642: "
             "manca il file ANAG06 (l'anagrafe delle diocesi) nella cartella %s" + hint),
            (["--esporta", "nazionale"], "annuario: impossibile esportare la tabella N061: "
             "manca il file N061 nella cartella %s" + hint),
            (["--esporta", "tutto", "out"], "annuario: impossibile esportare le tabelle: "
             "manca il file ANAG06 (l'anagrafe delle diocesi) nella cartella %s" + hint),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                s = self.start(here, args=args)
                self.assertEqual(s.wait_exit(), 2)
                self.assertEqual(s.stderr(), message % os.path.realpath(here))
                self.assertEqual(tree(here), [])
                s.close()
