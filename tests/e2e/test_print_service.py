"""End-to-end tests of printing through a real print service: a private CUPS scheduler that the
group starts for itself (print_service.py), reached by the program's `lp` through CUPS_SERVER.

Data: one scheduler for the group; each test makes its own raw queues, whose documents land in
folders of the scheduler's, one file per job. Every printout is a view-and-print of the national
table (83 lines of 79 characters with box-drawing borders) or of region 1's, whose code page 437
bytes must reach the queue as UTF-8.
"""

import os
import subprocess
import unittest

import fixtures
import harness
import print_service
from harness import E2ECase, start_national_printout, to_main_menu, wait_action_menu, \
    wait_main_menu, wait_prompt
from test_printing import failure_message, walk_view
from test_viewer import TEXTS

CRLF = "\r\n"


def printout_utf8(lines, texts) -> bytes:
    """Returns a whole printout of full-width table lines in UTF-8: the action menu's
    end-of-line, the data part, its end-of-line and the text part."""
    text = CRLF + CRLF.join(lines) + CRLF + "".join(t + CRLF for t in texts)
    return text.encode("utf-8")


class PrintServiceTest(print_service.OwnScheduler, E2ECase):
    """Print jobs through `lp` to a scheduler of the test's own."""

    def setUp(self):
        if self.service is None:
            harness.missing_part(self, self.reason)
        super().setUp()
        self.data = self.folder("yearbook")
        fixtures.write_register(self.data)
        self.national = fixtures.table_lines("N061", 83)
        fixtures.write_table(self.data, "N061", "NT061", self.national, TEXTS)
        self.region = fixtures.table_lines("R061", 83)
        fixtures.write_table(self.data, "R061", "RT061", self.region, TEXTS)

    def start_printing(self, printer, **kwargs):
        """Starts the program on the yearbook, its print commands pointed at the scheduler."""
        environment = dict(self.service.env, **kwargs.pop("environment", {}))
        return self.start(self.data, printer=printer, environment=environment, **kwargs)

    def test_two_printouts_are_two_jobs_in_utf8(self):
        self.service.add_queue("ufficio")
        s = self.start_printing("|lp -d ufficio -t annuario")
        start_national_printout(s)
        walk_view(s, "N061")
        s.answer("3")
        wait_prompt(s, 11, 20, harness.REGION_PROMPT, what="the region prompt")
        s.answer("1")
        wait_action_menu(s)
        s.answer("3")
        walk_view(s, "R061")
        s.answer("5")
        self.assert_ended_cleanly(s)
        self.assertEqual(s.stderr(), "")
        documents = self.service.wait_documents("ufficio", 2)
        self.assertEqual(len(documents), 2)
        self.assertEqual(documents[0], printout_utf8(self.national, TEXTS))
        self.assertEqual(documents[1], printout_utf8(self.region, TEXTS))

    def test_a_failed_job_is_told_on_row_25_and_lp_s_reason_at_the_end(self):
        cases = [
            # what, the environment of lp
            ("an unknown queue", {}),
            ("no scheduler", {"CUPS_SERVER": os.path.join(self.tmp, "nobody.sock")}),
        ]
        for what, environment in cases:
            with self.subTest(what):
                # What lp itself says, run as the program runs it.
                env = dict(os.environ, **dict(self.service.env, **environment))
                lp = subprocess.run(["lp", "-d", "nessuna"], input=b"x", env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    timeout=30)
                said = lp.stderr.decode().strip().splitlines()[-1].strip()
                self.assertNotEqual(lp.returncode, 0)
                s = self.start_printing("|lp -d nessuna", environment=environment)
                start_national_printout(s)
                message = failure_message("STAMPANTE NON PRONTA")
                screen = s.wait_text(25, 1, message)
                # lp's complaint reaches neither the screen nor, while the program runs, its
                # standard error.
                self.assertNotIn("lp:", screen.joined())
                self.assertNotIn("exist", screen.joined())
                self.assertEqual(s.stderr(), "")
                s.keys("Space")
                walk_view(s, "N061")
                s.answer("5")
                self.assert_ended_cleanly(s)
                self.assertEqual(s.stderr(),
                                 "annuario: la stampa di N061 non è riuscita: %s\n" % said)

    def test_without_a_printer_set_lp_on_the_path_prints(self):
        if os.path.exists("/dev/lp0"):
            self.skipTest("this machine has a /dev/lp0, which comes before lp")
        self.service.add_queue("predefinita", default=True)
        s = self.start_printing(None, environment={"ANNUARIO_PRINTER": None})
        to_main_menu(s)
        # Nothing of the print service is run before the first printout.
        self.assertEqual(harness.child_pids(s.program_pid()), [])
        s.answer("1")
        wait_action_menu(s)
        s.answer("3")
        walk_view(s, "N061")
        s.answer("5")
        self.assert_ended_cleanly(s)
        documents = self.service.wait_documents("predefinita", 1)
        self.assertEqual(documents, [printout_utf8(self.national, TEXTS)])


if __name__ == "__main__":
    unittest.main()
