"""End-to-end tests of `annuario --esporta`: the tables of the sample yearbook (data/) as CSV,
read back with Python's csv module, without a terminal; every table into a folder; the errors.

Data: the sample yearbook, copies of it with a table changed or made unreadable, and what the
program writes on stdout, on stderr and into the folder it is given.
"""

import csv
import io
import os
import pty
import shutil
import signal
import subprocess
import time

import fixtures
import harness
from harness import E2ECase

SAMPLE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                       "data"))
BOM = b"\xef\xbb\xbf"
NATIONAL_HEADING = "ANNUARIO 2006 - a.s. 2005/06 - Dati NAZIONALI"

# Rows of the national table as the sample shows them, by their place in the CSV: the heading,
# the first page (a first column and five value columns), the empty row of the change, the rest
# (a first column and eight value columns of 6), a "-" read as empty.
NATIONAL_ROWS = [
    (0, [NATIONAL_HEADING]),
    (1, ["Grado scolastico", "Istituti", "Classi", "Alunni", "Alunni", "Alunni"]),
    (3, ["", "(1)", "(2)", "(3)", "(4)", "(3)+(4)"]),
    (4, ["Scuola dell'infanzia", "1204", "4161", "44984", "44238", "89222"]),
    (9, ["paritarie", "123", "588", "5521", "5433", "10954"]),
    (16, ["TOTALE GENERALE", "2943", "21441", "219641", "215872", "435513"]),
    (17, []),
    (18, ["ALUNNI STRANIERI", "1°", "2°", "3°", "4°", "5°", "Totale", "Maschi", "Femm."]),
    (21, ["Scuola dell'infanzia", "1453", "1422", "1398", "", "", "4273", "2179", "2094"]),
    (33, ["TOTALE", "5807", "5824", "5826", "2844", "2847", "23148", "11830", "11318"]),
    (34, ["CLASSI per anno", "1°", "2°", "3°", "4°", "5°", "Totale", "Norm.", "Pieno"]),
    (43, ["Sec.II gr. paritaria", "121", "129", "127", "124", "125", "626", "623", "3"]),
    (46, ["paritarie", "855", "867", "863", "241", "240", "3066", "1425", "1641"]),
    (47, ["DOCENTI e personale", "T.ind.", "T.ind.", "T.det.", "T.det.", "Totale", "Totale",
          "Totale", "Pers."]),
    (63, ["paritarie", "511", "3525", "199", "1850", "710", "5375", "6085", "1593"]),
]
NATIONAL_TABLE_ROWS = 64  # the rows from the table data file; the text fields follow


def export(*args, cwd=None, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=None):
    """Runs `annuario ...` without a terminal and returns what it did."""
    return subprocess.run([harness.BINARY, *args], cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=stdout, stderr=stderr, timeout=20,
                          env=dict(os.environ, **(env or {})))


def rows_of(data: bytes, separator: str):
    """The rows of a CSV as the csv module reads them."""
    text = data.decode("utf-8")
    return list(csv.reader(io.StringIO(text, newline=""), delimiter=separator, strict=True))


def text_fields(path: str):
    """The lines of a sample's table text file, which hold no comma and no quote."""
    with open(path, "rb") as f:
        return [[line] for line in f.read().decode("cp437").split("\r\n")[:-1]]


def sample_tables():
    """The names of the tables of the sample yearbook: every scope but the dioceses that the
    register gives status 0."""
    with open(os.path.join(SAMPLE, "ANAG06"), "rb") as f:
        records = f.read().decode().split("\r\n")[:226]
    names = ["N061", "N062", "N063", "N064"] + ["R06%d" % k for k in range(1, 17)]
    names += ["D06%d" % (k + 1) for k, record in enumerate(records)
              if float(record.split(",")[2]) != 0]
    return names


class ExportTableTest(E2ECase):
    """One table on standard output."""

    def test_the_national_table_gives_its_heading_its_two_parts_and_its_text_cell_for_cell(self):
        proc = export("--dati", SAMPLE, "--esporta", "N061", cwd=self.tmp)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertTrue(proc.stdout.startswith(BOM + NATIONAL_HEADING.encode() + b"\r\n"))
        rows = rows_of(proc.stdout[len(BOM):], ";")
        for place, row in NATIONAL_ROWS:
            with self.subTest(place=place):
                self.assertEqual(rows[place], row)
        self.assertEqual({len(row) for row in rows[1:17]}, {6}, "five value columns")
        self.assertEqual({len(row) for row in rows[18:NATIONAL_TABLE_ROWS]}, {9},
                         "eight value columns")
        # The text fields, one per row; the one holding ";" comes back whole.
        texts = text_fields(os.path.join(SAMPLE, "NT061"))
        self.assertEqual(rows[NATIONAL_TABLE_ROWS:], texts)
        self.assertIn(b'\r\n"Gestione: statali = scuole dello Stato; paritarie = scuole '
                      b'paritarie."\r\n', proc.stdout)
        # Every figure is plain digits or empty.
        for row in rows[4:17] + rows[21:34]:
            for cell in row[1:]:
                self.assertRegex(cell, r"\A[0-9]*\Z", row)

    def test_commas_give_the_same_rows_without_the_byte_order_mark(self):
        semicolons = export("--esporta", "N061", cwd=SAMPLE)
        for args in (["--separatore", ","], ["--separatore=,"]):
            with self.subTest(args=args):
                commas = export("--esporta", "nazionale", *args, cwd=SAMPLE)
                self.assertEqual((commas.returncode, commas.stderr), (0, b""))
                self.assertFalse(commas.stdout.startswith(BOM))
                self.assertEqual(rows_of(commas.stdout, ","),
                                 rows_of(semicolons.stdout[len(BOM):], ";"))
                self.assertIn(b"\r\nGestione: statali = scuole dello Stato; paritarie = scuole "
                              b"paritarie.\r\n", commas.stdout)
        explicit = export("--esporta", "N061", "--separatore", ";", cwd=SAMPLE)
        self.assertEqual(explicit.stdout, semicolons.stdout)

    def test_a_short_diocese_table_is_cut_at_its_own_rules(self):
        proc = export("--esporta", "diocesi:11", "--dati", SAMPLE)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertEqual(export("--esporta", "D0611", "--dati", SAMPLE).stdout, proc.stdout)
        rows = rows_of(proc.stdout[len(BOM):], ";")
        self.assertEqual(rows[:9], [
            ["ANNUARIO 2006 - a.s. 2005/06 - Diocesi di Trivento"],
            ["Grado scolastico", "Istituti", "Classi", "Alunni M", "Alunni F", "Alunni M+F"],
            ["Scuola dell'infanzia", "5", "16", "182", "173", "355"],
            ["Scuola primaria", "4", "36", "350", "324", "674"],
            ["Secondaria I grado", "2", "18", "172", "183", "355"],
            ["Secondaria II grado", "2", "32", "354", "363", "717"],
            ["Scuole statali", "9", "86", "899", "877", "1776"],
            ["Scuole paritarie", "4", "16", "159", "166", "325"],
            ["TOTALE", "13", "102", "1058", "1043", "2101"],
        ])
        self.assertEqual(rows[9:], text_fields(os.path.join(SAMPLE, "DT0611")))

    def test_cells_holding_the_separator_or_a_double_quote_are_quoted(self):
        copy = os.path.join(self.tmp, "copy")
        shutil.copytree(SAMPLE, copy)
        path = os.path.join(copy, "N061")
        with open(path, "rb") as f:
            lines = f.read().decode("cp437").split("\r\n")
        # Line 7's first cell, and line 29's, in place of the sample's, at the same width.
        lines[6] = "│" + ' Scuola "A; B, C"'.ljust(21) + lines[6][22:]
        lines[28] = "│" + " Infanzia 3,4,5".ljust(21) + lines[28][22:]
        with open(path, "wb") as f:
            f.write("\r\n".join(lines).encode("cp437"))
        cases = [
            # the separator, the first cell of row 4 and of row 21 as the file holds them
            (";", b'"Scuola ""A; B, C""";1204;', b"\r\nInfanzia 3,4,5;1453;"),
            (",", b'"Scuola ""A; B, C""",1204,', b'\r\n"Infanzia 3,4,5",1453,'),
        ]
        for separator, quoted, comma in cases:
            with self.subTest(separator=separator):
                proc = export("--esporta", "N061", "--separatore", separator, cwd=copy)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                self.assertIn(b"\r\n" + quoted, proc.stdout)
                self.assertIn(comma, proc.stdout)
                data = proc.stdout[len(BOM):] if separator == ";" else proc.stdout
                rows = rows_of(data, separator)
                self.assertEqual(rows[4][:2], ['Scuola "A; B, C"', "1204"])
                self.assertEqual(rows[21][:2], ["Infanzia 3,4,5", "1453"])

    def test_what_cannot_be_exported_is_told_in_italian_with_status_2(self):
        empty = self.folder("empty")
        a_file = os.path.join(self.tmp, "a_file")
        with open(a_file, "w") as f:
            f.write("x")
        cases = [
            # what, the arguments, where it runs, the start of stderr after "annuario: "
            ("unknown name", ["--esporta", "N065"], SAMPLE,
             'annuario: --esporta: nessuna tabella si chiama "N065"; si esportano N061 ... '),
            ("the name of a text file", ["--esporta", "NT061"], SAMPLE,
             'annuario: --esporta: nessuna tabella si chiama "NT061"'),
            ("a diocese included in Rome's", ["--esporta", "diocesi:79"], SAMPLE,
             "annuario: la diocesi 79 (Ostia (Dati inclusi nella dioc. di Roma)) non ha una "
             "tabella: Dati conglobati nella Diocesi di R O M A\n"),
            ("a diocese that sent no data", ["--esporta", "D0624"], SAMPLE,
             "annuario: la diocesi 24 (Lungro) non ha una tabella: Questa Diocesi non ha "
             "trasmesso i dati !\n"),
            ("a missing table", ["--esporta", "R0616"], empty,
             "annuario: impossibile esportare la tabella R0616: manca il file R0616 nella "
             "cartella %s; per un'altra cartella: annuario --dati CARTELLA\n"
             % os.path.realpath(empty)),
            ("a diocese without the register", ["--esporta", "diocesi:1"], empty,
             "annuario: impossibile esportare la tabella D061: manca il file ANAG06 "
             "(l'anagrafe delle diocesi) nella cartella %s; per un'altra cartella: "
             "annuario --dati CARTELLA\n" % os.path.realpath(empty)),
            ("no name", ["--esporta"], SAMPLE,
             "annuario: --esporta vuole il nome di una tabella"),
            ("no folder", ["--esporta", "tutto"], SAMPLE,
             "annuario: --esporta tutto vuole il nome di una cartella; per l'aiuto: "
             "annuario --help\n"),
            ("a folder that is a file", ["--esporta", "tutto", a_file], SAMPLE,
             "annuario: impossibile scrivere nella cartella %s: esiste già e non è una "
             "cartella\n" % a_file),
            ("a folder below a missing one", ["--esporta", "tutto", "/nonexistent/out"], SAMPLE,
             "annuario: impossibile scrivere nella cartella /nonexistent/out: non esiste\n"),
            ("another separator", ["--esporta", "N061", "--separatore", "|"], SAMPLE,
             "annuario: --separatore vuole ; oppure ,"),
            ("a separator alone", ["--separatore", ","], SAMPLE,
             "annuario: --separatore vale solo con --esporta; per l'aiuto: annuario --help\n"),
        ]
        for what, args, cwd, message in cases:
            with self.subTest(what):
                proc = export(*args, cwd=cwd)
                self.assertEqual(proc.returncode, 2, proc.stderr)
                self.assertEqual(proc.stdout, b"")
                self.assertTrue(proc.stderr.decode().startswith(message), proc.stderr.decode())
        self.assertEqual(os.listdir(empty), [])
        self.assertFalse(os.path.exists("/nonexistent"))

    def test_standard_output_that_cannot_be_written_is_told(self):
        with open("/dev/full", "wb") as full:
            proc = export("--esporta", "N061", cwd=SAMPLE, stdout=full)
        self.assertEqual(proc.returncode, 2)
        self.assertEqual(proc.stderr.decode(), "annuario: impossibile scrivere la tabella N061 "
                         "sull'uscita standard: spazio esaurito\n")

    def test_every_cause_of_a_lost_standard_output_is_told_in_italian(self):
        # A pipe whose reader has gone (with SIGPIPE ignored, as a parent may leave it) and a
        # standard output that is not open at all.
        def closed_pipe():
            read, write = os.pipe()
            os.close(read)
            return write

        def ignoring_sigpipe():
            signal.signal(signal.SIGPIPE, signal.SIG_IGN)

        for what, stdout, cause in [("a closed pipe", closed_pipe(), "chi legge ha chiuso la pipe"),
                                    ("no standard output", None, "non è aperta")]:
            with self.subTest(what):
                command = [harness.BINARY, "--esporta", "N061"]
                if stdout is None:
                    command = ["sh", "-c", 'exec "$@" >&-', "sh", *command]
                proc = subprocess.run(command, cwd=SAMPLE, stdin=subprocess.DEVNULL,
                                      stdout=stdout, stderr=subprocess.PIPE, timeout=20,
                                      preexec_fn=ignoring_sigpipe)
                if stdout is not None:
                    os.close(stdout)
                self.assertEqual(proc.returncode, 2)
                self.assertEqual(proc.stderr.decode(), "annuario: impossibile scrivere la tabella "
                                 "N061 sull'uscita standard: %s\n" % cause)


class ExportAllTest(E2ECase):
    """`--esporta tutto CARTELLA`."""

    def listing(self, folder):
        return sorted(os.listdir(folder))

    def test_every_table_goes_into_a_fresh_folder_one_file_each(self):
        # A relative folder is taken from where the program starts, not from --dati.
        proc = export("--esporta", "tutto", "uscita", "--dati", SAMPLE, cwd=self.tmp)
        tables = sample_tables()
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(proc.stderr, b"", "no progress line without a terminal")
        self.assertEqual(proc.stdout.decode(),
                         "esportate %d tabelle di %d nella cartella uscita\n"
                         % (len(tables), len(tables)))
        folder = os.path.join(self.tmp, "uscita")
        self.assertEqual(self.listing(folder),
                         sorted([name + ".csv" for name in tables] + ["indice.csv"]))
        # The index: one row per file written, with its scope.
        with open(os.path.join(folder, "indice.csv"), "rb") as f:
            index = f.read()
        self.assertTrue(index.startswith(BOM))
        rows = rows_of(index[len(BOM):], ";")
        self.assertEqual(rows[0], ["file", "tabella", "ambito", "codice", "nome", "regione",
                                   "area"])
        self.assertEqual([row[1] for row in rows[1:]], tables)
        for row in (["N061.csv", "N061", "nazionale", "", "Italia", "", ""],
                    ["N063.csv", "N063", "area", "2", "CENTRO", "", "CENTRO"],
                    ["R068.csv", "R068", "regione", "8", "LOMBARDIA", "LOMBARDIA", "NORD"],
                    ["D06106.csv", "D06106", "diocesi", "106", "Milano", "LOMBARDIA", "NORD"],
                    ["D0649.csv", "D0649", "diocesi", "49", "SS. Trinità Di Cava Dè Tirreni",
                     "CAMPANIA", "SUD"]):
            self.assertIn(row, rows)
        for name in ["N061", "N063", "R0610", "D0611", "D06226"]:
            with self.subTest(name):
                with open(os.path.join(folder, name + ".csv"), "rb") as f:
                    self.assertEqual(f.read(), export("--esporta", name, cwd=SAMPLE).stdout)
        # Again, with commas, over the files already there.
        proc = export("--esporta", "tutto", folder, "--separatore", ",", cwd=SAMPLE)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(self.listing(folder),
                         sorted([name + ".csv" for name in tables] + ["indice.csv"]))
        with open(os.path.join(folder, "indice.csv"), "rb") as f:
            self.assertTrue(f.read().startswith(b"file,tabella,ambito,codice,nome,regione,area"
                                                b"\r\nN061.csv,N061,nazionale,,Italia,,\r\n"))
        with open(os.path.join(folder, "N061.csv"), "rb") as f:
            self.assertEqual(f.read(), export("--esporta", "N061", "--separatore", ",",
                                              cwd=SAMPLE).stdout)

    def test_a_table_that_cannot_be_read_is_named_and_the_others_still_go_out(self):
        copy = os.path.join(self.tmp, "copy")
        shutil.copytree(SAMPLE, copy)
        os.remove(os.path.join(copy, "D0642"))
        os.mkdir(os.path.join(copy, "D0642"))  # there, but no file to read
        os.remove(os.path.join(copy, "NT063"))
        folder = os.path.join(self.tmp, "out")
        proc = export("--esporta", "tutto", folder, cwd=copy)
        tables = sample_tables()
        self.assertEqual(proc.returncode, 2)
        self.assertEqual(proc.stderr.decode(), (
            "annuario: tabella N063 non esportata: manca il file NT063 nella cartella %s\n"
            "annuario: tabella D0642 non esportata: non si riesce ad aprire il file D0642 "
            "nella cartella %s\n") % (os.path.realpath(copy), os.path.realpath(copy)))
        self.assertEqual(proc.stdout.decode(),
                         "esportate %d tabelle di %d nella cartella %s; 2 non esportate\n"
                         % (len(tables) - 2, len(tables), folder))
        written = [name + ".csv" for name in tables if name not in ("N063", "D0642")]
        self.assertEqual(self.listing(folder), sorted(written + ["indice.csv"]),
                         "nothing else, no temporary")
        with open(os.path.join(folder, "indice.csv"), "rb") as f:
            indexed = [row[0] for row in rows_of(f.read()[len(BOM):], ";")[1:]]
        self.assertEqual(indexed, written, "only the files written")

    def test_a_folder_in_the_place_of_a_file_is_told_in_italian(self):
        folder = os.path.join(self.tmp, "out")
        os.makedirs(os.path.join(folder, "N061.csv"))
        proc = export("--esporta", "tutto", folder, cwd=SAMPLE)
        self.assertEqual(proc.returncode, 2)
        self.assertTrue(proc.stderr.decode().startswith(
            "annuario: impossibile scrivere nella cartella %s: è una cartella\n" % folder),
            proc.stderr.decode())
        self.assertEqual(self.listing(folder), ["N061.csv"], "no temporary file is left")

    def test_the_progress_line_is_shown_on_a_terminal(self):
        master, slave = pty.openpty()
        try:
            proc = subprocess.Popen([harness.BINARY, "--esporta", "tutto",
                                     os.path.join(self.tmp, "out")], cwd=SAMPLE,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=slave)
            os.close(slave)
            seen = b""
            while True:  # read as it comes, so that the program never waits for the terminal
                try:
                    chunk = os.read(master, 65536)
                except OSError:  # the program has closed its end
                    break
                if not chunk:
                    break
                seen += chunk
            proc.communicate(timeout=20)
        finally:
            os.close(master)
        total = len(sample_tables())
        self.assertEqual(proc.returncode, 0)
        text = seen.decode()
        self.assertIn("\resportate 0 tabelle di %d…" % total, text)
        self.assertIn("\resportate 120 tabelle di %d…" % total, text)
        self.assertIn("\resportate %d tabelle di %d…" % (total, total), text)
        self.assertTrue(text.endswith("\r"), "the line is taken away at the end: %r" % text[-80:])


def sample_copy(case, name="copy"):
    """A copy of the sample yearbook in the test's folder."""
    copy = os.path.join(case.tmp, name)
    shutil.copytree(SAMPLE, copy)
    return copy


def hidden(folder):
    """The hidden files in `folder`: the temporaries of an export."""
    return sorted(name for name in os.listdir(folder) if name.startswith("."))


class ExportFaultTest(E2ECase):
    """What the export must never do: pass off an empty or short table as exported, write through
    a planted link, leave a temporary file behind, hand a spreadsheet a formula, misname a
    folder's problem."""

    def test_an_empty_or_short_table_is_named_and_not_exported(self):
        copy = sample_copy(self)
        with open(os.path.join(copy, "N063"), "wb"):
            pass  # empty
        with open(os.path.join(copy, "R065"), "rb") as f:
            lines = f.read().split(b"\r\n")
        with open(os.path.join(copy, "R065"), "wb") as f:
            f.write(b"\r\n".join(lines[:82]))  # one line short of the 83 its layout reads
        with open(os.path.join(copy, "D0611"), "rb") as f:
            lines = f.read().split(b"\r\n")
        with open(os.path.join(copy, "D0611"), "wb") as f:
            f.write(b"\r\n".join(lines[:10]) + b"\r\n")  # a short table's 14 lines cut
        where = os.path.realpath(copy)
        reasons = {
            "N063": "il file N063 nella cartella %s è vuoto" % where,
            "R065": "il file R065 nella cartella %s finisce prima del previsto" % where,
            "D0611": "il file D0611 nella cartella %s finisce prima del previsto" % where,
        }
        tables = sample_tables()
        for form in ("tabelle", "lungo"):
            with self.subTest(form=form):
                folder = os.path.join(self.tmp, "out-" + form)
                proc = export("--esporta", "tutto", folder, "--formato", form, cwd=copy)
                self.assertEqual(proc.returncode, 2)
                self.assertEqual(proc.stderr.decode(), "".join(
                    "annuario: tabella %s non esportata: %s\n" % (name, reasons[name])
                    for name in ("N063", "R065", "D0611")))
                self.assertEqual(proc.stdout.decode(),
                                 "esportate %d tabelle di %d nella cartella %s; 3 non esportate\n"
                                 % (len(tables) - 3, len(tables), folder))
                if form == "tabelle":
                    self.assertFalse({"N063.csv", "R065.csv", "D0611.csv"} &
                                     set(os.listdir(folder)))
                else:
                    with open(os.path.join(folder, "annuario.csv"), "rb") as f:
                        named = {row[0] for row in rows_of(f.read()[len(BOM):], ";")[1:]}
                    self.assertEqual(named, set(tables) - {"N063", "R065", "D0611"})
                for name in reasons:
                    one = export("--esporta", name, "--formato", form, cwd=copy)
                    self.assertEqual((one.returncode, one.stdout), (2, b""), name)
                    self.assertEqual(one.stderr.decode(), "annuario: impossibile esportare la "
                                     "tabella %s: %s\n" % (name, reasons[name]))

    def test_a_link_planted_at_a_temporary_name_is_never_followed(self):
        folder = self.folder("out")
        victim = os.path.join(self.tmp, "victim")
        with open(victim, "wb") as f:
            f.write(b"not to be touched")
        # The program's own process number is the shell's, which it replaces: every name the
        # temporaries could be guessed by is a link to the victim before it starts.
        names = [name + ".csv" for name in sample_tables()] + ["indice.csv", "annuario.csv",
                                                                 "datapackage.json"]
        plant = "; ".join('ln -s "$VICTIM" "$OUT/.%s.$$.tmp"' % name for name in names)
        for form in ("tabelle", "lungo"):
            with self.subTest(form=form):
                proc = subprocess.run(
                    ["sh", "-c", plant + '; exec "$BINARY" --esporta tutto "$OUT" --formato ' +
                     form], cwd=SAMPLE, stdin=subprocess.DEVNULL, capture_output=True,
                    timeout=20, env=dict(os.environ, VICTIM=victim, OUT=folder,
                                         BINARY=harness.BINARY))
                self.assertEqual(proc.returncode, 0, proc.stderr)
                with open(victim, "rb") as f:
                    self.assertEqual(f.read(), b"not to be touched")
                links = hidden(folder)
                self.assertEqual(len(links), len(names), "the links are left as they were")
                self.assertTrue(all(os.path.islink(os.path.join(folder, name))
                                    for name in links))
                for name in links:
                    os.remove(os.path.join(folder, name))

    def test_a_signal_during_an_export_takes_its_temporary_file_away(self):
        copy = sample_copy(self)
        os.remove(os.path.join(copy, "D06106"))
        writer = fixtures.silent_fifo(os.path.join(copy, "D06106"))  # the export waits there
        self.addCleanup(os.close, writer)
        for form, sig in (("tabelle", signal.SIGINT), ("lungo", signal.SIGTERM),
                          ("tabelle", signal.SIGHUP)):
            with self.subTest(form=form, signal=sig):
                folder = self.folder("out-%s-%d" % (form, sig))
                proc = subprocess.Popen([harness.BINARY, "--esporta", "tutto", folder,
                                         "--formato", form], cwd=copy,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
                # The temporary file of the table it waits for, or of the long file.
                waiting = ".annuario.csv." if form == "lungo" else ".D06106.csv."
                try:
                    deadline = time.monotonic() + 10
                    while (not any(name.startswith(waiting) for name in hidden(folder)) and
                           time.monotonic() < deadline):
                        time.sleep(0.01)
                    self.assertTrue(hidden(folder), "the export is under way")
                    proc.send_signal(sig)
                    self.assertEqual(proc.wait(timeout=10), -sig, "it ends as by the signal")
                finally:
                    proc.kill()
                    proc.wait()
                self.assertEqual(hidden(folder), [], "no temporary file stays")

    def test_text_that_begins_like_a_formula_reaches_no_spreadsheet_as_one(self):
        copy = sample_copy(self)
        path = os.path.join(copy, "N061")
        with open(path, "rb") as f:
            lines = f.read().decode("cp437").split("\r\n")
        lines[0] = "=HYPERLINK(\"http://x\")"
        lines[6] = "│" + " =1+2".ljust(21) + lines[6][22:]
        lines[10] = "│" + " @SUM(A1)".ljust(21) + lines[10][22:]
        lines[14] = "│" + " +39 06".ljust(21) + lines[14][22:]
        lines[18] = "│" + " -2+3".ljust(21) + lines[18][22:]
        lines[24] = lines[24][:23] + "=A1".center(6) + lines[24][29:]
        with open(path, "wb") as f:
            f.write("\r\n".join(lines).encode("cp437"))
        pages = export("--esporta", "N061", "--separatore", ",", cwd=copy)
        self.assertEqual(pages.returncode, 0, pages.stderr)
        rows = rows_of(pages.stdout, ",")
        self.assertEqual(rows[0], ["'=HYPERLINK(\"http://x\")"])
        self.assertEqual([rows[k][0] for k in (4, 7, 10, 13)],
                         ["'=1+2", "'@SUM(A1)", "'+39 06", "'-2+3"])
        self.assertEqual(rows[18][1], "'=A1")
        self.assertEqual(rows[4][1:], ["1204", "4161", "44984", "44238", "89222"])
        self.assertEqual(rows[21][4:6], ["", ""], "the symbol - is a cell without figure")
        long = export("--esporta", "N061", "--formato", "lungo", cwd=copy)
        self.assertEqual(long.returncode, 0, long.stderr)
        records = rows_of(long.stdout[len(BOM):], ";")
        labels = {record[8] for record in records[1:]}
        self.assertTrue({"'=1+2", "'@SUM(A1)", "'+39 06", "'-2+3"} <= labels, labels)
        self.assertIn("'=A1 anno (1)", {record[11] for record in records[1:]})
        symbols = {record[13] for record in records[1:]}
        self.assertEqual(symbols, {"", "-"}, "a lone - stays as it is")

    def test_a_folder_that_cannot_take_the_files_is_told_as_it_is(self):
        dangling = os.path.join(self.tmp, "dangling")
        os.symlink(os.path.join(self.tmp, "nowhere"), dangling)
        loop = os.path.join(self.tmp, "loop")
        os.symlink(loop, loop)
        cases = [
            ("/proc", "la cartella non accetta nuovi file"),
            ("/proc/annuario", "la cartella che dovrebbe contenerla non ne accetta di nuove"),
            (dangling, "è un collegamento simbolico che porta a qualcosa che non esiste"),
            (loop, "troppi collegamenti simbolici (probabilmente un anello)"),
        ]
        for folder, reason in cases:
            with self.subTest(folder):
                proc = export("--esporta", "tutto", folder, cwd=SAMPLE)
                self.assertEqual(proc.returncode, 2)
                self.assertEqual(proc.stderr.decode().splitlines()[0],
                                 "annuario: impossibile scrivere nella cartella %s: %s"
                                 % (folder, reason))
        self.assertFalse(os.path.lexists(os.path.join(self.tmp, "nowhere")))

    def test_a_relative_folder_from_a_start_folder_that_has_gone_is_refused(self):
        copy = sample_copy(self)
        gone = self.folder("gone")
        proc = subprocess.run(["sh", "-c", 'cd "$GONE" && rmdir "$GONE" && exec "$BINARY" '
                               '--dati "$DATA" --esporta tutto uscita'], capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=20,
                              env=dict(os.environ, GONE=gone, DATA=copy, BINARY=harness.BINARY))
        self.assertEqual(proc.returncode, 2)
        self.assertEqual(proc.stderr.decode(), "annuario: impossibile scrivere nella cartella "
                         "uscita: la cartella da cui è partito il programma non c'è più; si "
                         "indichi la cartella con il suo percorso intero\n")
        self.assertFalse(os.path.exists(os.path.join(copy, "uscita")),
                         "nothing made inside the yearbook's folder")
