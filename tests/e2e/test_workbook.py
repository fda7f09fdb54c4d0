"""End-to-end tests of `annuario --esporta ... --formato xlsx`: the workbook of the sample yearbook
(data/) read back by openpyxl, by LibreOffice headless and by Gnumeric's ssconvert; the one
table's workbook on standard output; a planted link, an interrupted export, a table that cannot
be read.

Data: the sample yearbook and copies of it; what the program writes on stdout, on stderr and
into the folder it is given; what the three readers make of the workbook (workbooks.py).
"""

import os
import pty
import shutil
import signal
import subprocess
import time

import harness
import workbooks
from harness import E2ECase
from test_export import SAMPLE, NATIONAL_HEADING, export, rows_of, sample_tables, BOM

NATIONAL_TOTAL = [2943, 21441, 219641, 215872, 435513]  # TOTALE GENERALE, the first block's last
SCOPE_COLUMNS = ["ambito", "codice", "nome", "regione", "area"]


def figures_of_page_csv(name):
    """The figures of the table `name` as the page-shaped CSV holds them, as a sorted list."""
    rows = rows_of(export("--esporta", name, cwd=SAMPLE).stdout[len(BOM):], ";")
    return sorted(int(cell) for row in rows[1:] for cell in row[1:] if cell.isdigit())


def none_symbols(name):
    """How many cells of the table data file `name` hold the symbol "-" alone."""
    with open(os.path.join(SAMPLE, name), "rb") as f:
        lines = f.read().decode("cp437").split("\r\n")
    return sum(1 for line in lines for cell in line.split("│") if cell.strip() == "-")


class WorkbookCase(E2ECase):
    """A workbook exported and read back by openpyxl."""

    def setUp(self):
        super().setUp()
        self.python = workbooks.openpyxl_python()
        if self.python is None:
            harness.missing_part(self, "openpyxl is missing (Debian package python3-openpyxl)")

    def export_all(self, *args, cwd=SAMPLE, env=None):
        folder = os.path.join(self.tmp, "out")
        proc = export("--esporta", "tutto", folder, "--formato", "xlsx", *args, cwd=cwd, env=env)
        return proc, folder

    def sheets(self, path):
        return {sheet.name: sheet for sheet in workbooks.read_with_openpyxl(self.python, path)}


class WholeWorkbookTest(WorkbookCase):
    """`--esporta tutto CARTELLA --formato xlsx`."""

    def test_the_index_every_table_and_the_comparison_read_back_by_openpyxl(self):
        proc, folder = self.export_all()
        tables = sample_tables()
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertEqual(proc.stdout.decode(), "esportate %d tabelle di %d nella cartella %s\n"
                         % (len(tables), len(tables), folder))
        self.assertEqual(os.listdir(folder), ["annuario.xlsx"], "nothing else, no temporary")
        path = os.path.join(folder, "annuario.xlsx")
        self.assertEqual(workbooks.formulas(path), {}, "no cell is a formula")
        ordered = workbooks.read_with_openpyxl(self.python, path)
        self.assertEqual([s.name for s in ordered], ["Indice"] + tables + ["Confronti"])
        sheets = {s.name: s for s in ordered}
        for sheet in ordered:
            for (row, column), (kind, value) in sheet.cells.items():
                self.assertIn(kind, ("n", "s"), (sheet.name, row, column))

        index = sheets["Indice"]
        self.assertEqual(index.rows()[0],
                         ["file", "ambito", "codice", "nome", "regione", "area", "titolo"])
        self.assertEqual([index.value(r, 1) for r in range(2, len(tables) + 2)], tables)
        for r, name in enumerate(tables, start=2):
            self.assertEqual(index.links.get((r, 1)), "'%s'!A1" % name, name)
        self.assertEqual(index.rows()[1], ["N061", "nazionale", "", "Italia", "", "",
                                           NATIONAL_HEADING])
        self.assertEqual(index.rows()[tables.index("D06106") + 1][:6],
                         ["D06106", "diocesi", 106, "Milano", "LOMBARDIA", "NORD"])

        national = sheets["N061"]
        self.assertEqual(national.value(1, 1), NATIONAL_HEADING)
        self.assertEqual(national.rows()[2][:3], ["Grado scolastico e gestione", "",
                                                  "Istituti (1)"])
        self.assertEqual(national.freeze, "B4", "the first column and the first header")
        total = national.find("TOTALE GENERALE")
        self.assertEqual([national.cells[(total[0], c)] for c in range(3, 8)],
                         [("n", v) for v in NATIONAL_TOTAL])
        self.assertEqual(national.rows()[4][:3], ["Scuola dell'infanzia", "statali", 699])
        for name in ("N061", "R0610", "D0611", "D06106", "D06226"):
            with self.subTest(name):
                sheet = sheets[name]
                numbers = sorted(v for kind, v in sheet.cells.values() if kind == "n")
                self.assertEqual(numbers, figures_of_page_csv(name), "every figure, a number")
                self.assertEqual(sum(1 for kind, v in sheet.cells.values() if v == "-"),
                                 none_symbols(name), "every - as a text")
                self.assertTrue(all(kind == "s" for kind, v in sheet.cells.values()
                                    if v == "-"))

        comparison = sheets["Confronti"]
        rows = comparison.rows()
        self.assertEqual(rows[0], SCOPE_COLUMNS + national.rows()[2][2:7])
        self.assertEqual(len(rows), 1 + len(tables), "one row per table")
        self.assertEqual(rows[1], ["nazionale", "", "Italia", "", ""] + NATIONAL_TOTAL)
        self.assertEqual(rows[2][:5], ["area", 1, "NORD", "", "NORD"])
        self.assertEqual(rows[5][:5], ["regione", 1, "ABRUZZO MOLISE", "ABRUZZO MOLISE", "SUD"])
        self.assertEqual(comparison.filter, "A1:J%d" % len(rows))
        # The areas' totals are the sums of their regions', as the sample has them.
        for area in ("NORD", "CENTRO", "SUD"):
            regions = [row for row in rows if row[0] == "regione" and row[4] == area]
            self.assertEqual(next(row for row in rows if row[0] == "area" and row[2] == area)[5:],
                             [sum(column) for column in zip(*(row[5:] for row in regions))])
        # The bar chart: the last figure, region by region (rows 6 to 21).
        self.assertEqual(comparison.charts, 1)
        self.assertEqual(workbooks.chart_ranges(path),
                         [["Confronti!$C$6:$C$21", "Confronti!$J$6:$J$21"]])

    def test_libreoffice_and_gnumeric_read_the_cells_that_openpyxl_reads(self):
        for missing in workbooks.missing_programs():
            harness.missing_part(self, missing + " is missing")
        proc, folder = self.export_all()
        self.assertEqual(proc.returncode, 0, proc.stderr)
        path = os.path.join(folder, "annuario.xlsx")
        expected = {name: workbooks.as_shown(sheet.rows())
                    for name, sheet in self.sheets(path).items()}
        scratch = workbooks.scratch_folder(self.tmp)
        # Every sheet, through each program (LibreOffice takes about 3 s for all of them).
        for program, read in (("LibreOffice", workbooks.libreoffice_sheets),
                              ("Gnumeric", workbooks.gnumeric_sheets)):
            with self.subTest(program):
                sheets = read(path, scratch)
                self.assertEqual(sorted(sheets), sorted(expected))
                for name, rows in expected.items():
                    self.assertEqual(workbooks.as_shown(sheets[name]), rows, name)

    def test_a_link_planted_as_the_workbook_is_replaced_and_never_followed(self):
        folder = self.folder("out")
        victim = os.path.join(self.tmp, "victim")
        with open(victim, "wb") as f:
            f.write(b"keep me")
        os.symlink(victim, os.path.join(folder, "annuario.xlsx"))
        proc, _ = self.export_all()
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(victim, "rb") as f:
            self.assertEqual(f.read(), b"keep me")
        path = os.path.join(folder, "annuario.xlsx")
        self.assertFalse(os.path.islink(path))
        self.assertEqual(self.sheets(path)["N061"].value(1, 1), NATIONAL_HEADING)

    def test_a_table_that_cannot_be_read_is_named_and_left_out(self):
        copy = os.path.join(self.tmp, "copy")
        shutil.copytree(SAMPLE, copy)
        os.remove(os.path.join(copy, "NT063"))
        with open(os.path.join(copy, "D0642"), "r+b") as f:
            f.truncate(300)  # a few lines only: fewer than its layout needs
        proc, folder = self.export_all(cwd=copy)
        tables = sample_tables()
        self.assertEqual(proc.returncode, 2)
        where = os.path.realpath(copy)
        self.assertEqual(proc.stderr.decode(), (
            "annuario: tabella N063 non esportata: manca il file NT063 nella cartella %s\n"
            "annuario: tabella D0642 non esportata: il file D0642 nella cartella %s finisce "
            "prima del previsto\n") % (where, where))
        self.assertEqual(proc.stdout.decode(),
                         "esportate %d tabelle di %d nella cartella %s; 2 non esportate\n"
                         % (len(tables) - 2, len(tables), folder))
        sheets = self.sheets(os.path.join(folder, "annuario.xlsx"))
        written = [name for name in tables if name not in ("N063", "D0642")]
        self.assertEqual(sorted(sheets), sorted(["Indice", "Confronti"] + written))
        index = sheets["Indice"]
        self.assertEqual([index.value(r, 1) for r in range(2, len(written) + 2)], written)

    def test_a_signal_during_the_export_leaves_nothing_behind(self):
        copy = os.path.join(self.tmp, "copy")
        shutil.copytree(SAMPLE, copy)
        # A table the program waits for: a FIFO with a writer that never writes.
        os.remove(os.path.join(copy, "D0650"))
        os.mkfifo(os.path.join(copy, "D0650"))
        writer = os.open(os.path.join(copy, "D0650"), os.O_RDWR | os.O_NONBLOCK)
        self.addCleanup(os.close, writer)
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                folder = os.path.join(self.tmp, "out-" + sig.name)
                proc = subprocess.Popen(
                    [harness.BINARY, "--esporta", "tutto", folder, "--formato", "xlsx"],
                    cwd=copy, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE)
                try:
                    deadline = time.monotonic() + 10
                    while time.monotonic() < deadline and not (
                            os.path.isdir(folder) and os.listdir(folder)):
                        time.sleep(0.02)
                    self.assertTrue(os.listdir(folder), "the export has begun")
                    time.sleep(0.2)  # at the FIFO by now
                    self.assertIsNone(proc.poll(), "the export waits for D0650")
                    proc.send_signal(sig)
                    proc.communicate(timeout=10)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.communicate()
                self.assertEqual(proc.returncode, -sig)
                self.assertEqual(os.listdir(folder), [])


class OneTableWorkbookTest(WorkbookCase):
    """`--esporta NOME --formato xlsx` on standard output."""

    def test_one_table_is_a_workbook_of_its_sheet_alone(self):
        proc, folder = self.export_all()
        self.assertEqual(proc.returncode, 0, proc.stderr)
        whole = self.sheets(os.path.join(folder, "annuario.xlsx"))
        temporary = self.folder("tmp")
        for name, args in (("D0611", ["diocesi:11"]), ("N061", ["N061"])):
            with self.subTest(name):
                path = os.path.join(self.tmp, name + ".xlsx")
                with open(path, "wb") as out:
                    done = export("--esporta", *args, "--formato", "xlsx", cwd=SAMPLE,
                                  stdout=out, env={"TMPDIR": temporary})
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                sheets = self.sheets(path)
                self.assertEqual(list(sheets), [name])
                self.assertEqual(sheets[name].cells, whole[name].cells)
                self.assertEqual(workbooks.formulas(path), {})
                self.assertEqual(os.listdir(temporary), [], "its scratch folder is gone")
        # Through a pipe too.
        piped = export("--esporta", "N061", "--formato", "xlsx", cwd=SAMPLE)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertTrue(piped.stdout.startswith(b"PK\x03\x04"), "a zip")

    def test_a_terminal_is_told_and_gets_nothing(self):
        master, slave = pty.openpty()
        try:
            proc = subprocess.run([harness.BINARY, "--esporta", "N061", "--formato", "xlsx"],
                                  cwd=SAMPLE, stdin=subprocess.DEVNULL, stdout=slave,
                                  stderr=subprocess.PIPE, timeout=20)
            os.set_blocking(master, False)
            try:
                shown = os.read(master, 4096)
            except BlockingIOError:
                shown = b""
        finally:
            os.close(slave)
            os.close(master)
        self.assertEqual(proc.returncode, 2)
        self.assertEqual(shown, b"")
        self.assertEqual(
            proc.stderr.decode(),
            "annuario: --formato xlsx scrive un file, non un testo da leggere sul terminale: si "
            "dirige l'uscita standard su un file (per esempio annuario --esporta N061 --formato "
            "xlsx > N061.xlsx) oppure si usa --esporta tutto CARTELLA\n")
