"""End-to-end tests of `annuario --esporta ... --formato lungo`: the long file of the sample
yearbook read by pandas (Debian's python3-pandas, run by the system's /usr/bin/python3, the
Python it is installed for) and by Python's csv module; its Data Package checked against it;
a table that does not fit the model.

Data: the sample yearbook (data/), copies of it with a table changed, and what the program
writes on stdout, on stderr and into the folder it is given.
"""

import csv
import io
import json
import os
import shutil
import subprocess
import tempfile
from collections import Counter

import harness
from harness import E2ECase
from test_export import BOM, NATIONAL_HEADING, SAMPLE, export, rows_of, sample_tables

HEADER = ("tabella;ambito;codice;nome;regione;area;blocco;sezione;riga;voce;ncol;colonna;valore;"
          "simbolo")
# The Python that Debian's pandas is installed for.
SYSTEM_PYTHON = "/usr/bin/python3"

# Read by pandas as a reader of the long file would: `valore` a nullable integer column. Prints,
# as JSON, the dtype of `valore`, the number of rows, and for the national table's first block
# each row's figures by (riga, voce) and column number.
PANDAS_READER = r"""
import json, sys
import pandas as pd
frame = pd.read_csv(sys.argv[1], sep=sys.argv[2], encoding="utf-8-sig", dtype={"valore": "Int64"},
                    keep_default_na=False, na_values={"valore": [""]})
national = frame[(frame.tabella == "N061") & (frame.blocco == 1)]
rows = {}
for (riga, voce), group in national.groupby(["riga", "voce"], sort=False):
    rows.setdefault(riga, {})[voce] = {int(n): int(v) for n, v in zip(group.ncol, group.valore)}
print(json.dumps({"dtype": str(frame.valore.dtype), "rows": len(frame),
                  "columns": list(frame.columns), "first_block": rows,
                  "none": int(frame.valore.isna().sum()),
                  "dashes": int((frame.simbolo == "-").sum())}))
"""


def pandas_reads(case, path, separator):
    """What pandas makes of the long file at `path`."""
    probe = subprocess.run([SYSTEM_PYTHON, "-c", "import pandas"], capture_output=True) \
        if os.path.exists(SYSTEM_PYTHON) else None
    if probe is None or probe.returncode != 0:
        harness.missing_part(case, "pandas (python3-pandas) is not installed for "
                             + SYSTEM_PYTHON)
    proc = subprocess.run([SYSTEM_PYTHON, "-c", PANDAS_READER, path, separator],
                          capture_output=True, timeout=120)
    case.assertEqual(proc.returncode, 0, proc.stderr.decode())
    return json.loads(proc.stdout)


def records(data: bytes, separator: str):
    """The long file's rows as dictionaries, the header checked."""
    if separator == ";":
        assert data.startswith(BOM)
        data = data[len(BOM):]
    text = data.decode("utf-8")
    return list(csv.DictReader(io.StringIO(text, newline=""), delimiter=separator, strict=True))


class LongFileTest(E2ECase):
    """Every table in one long file, and one table on standard output."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="long-", dir=harness.temp_root())
        cls.folder = os.path.join(cls.root, "lungo")
        cls.pages = os.path.join(cls.root, "tabelle")
        cls.proc = export("--esporta", "tutto", cls.folder, "--formato", "lungo", cwd=SAMPLE)
        cls.pages_proc = export("--esporta", "tutto", cls.pages, cwd=SAMPLE)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def long_file(self):
        with open(os.path.join(self.folder, "annuario.csv"), "rb") as f:
            return f.read()

    def test_the_folder_holds_the_long_file_and_its_data_package(self):
        tables = sample_tables()
        self.assertEqual((self.proc.returncode, self.proc.stderr), (0, b""))
        self.assertEqual(self.proc.stdout.decode(), "esportate %d tabelle di %d nella cartella %s\n"
                         % (len(tables), len(tables), self.folder))
        self.assertEqual(sorted(os.listdir(self.folder)), ["annuario.csv", "datapackage.json"])
        data = self.long_file()
        self.assertTrue(data.startswith(BOM + HEADER.encode() + b"\r\n"))
        rows = records(data, ";")
        self.assertEqual([name for name in dict.fromkeys(row["tabella"] for row in rows)], tables)
        first = rows[0]
        self.assertEqual(first, {
            "tabella": "N061", "ambito": "nazionale", "codice": "", "nome": "Italia",
            "regione": "", "area": "", "blocco": "1", "sezione": "Grado scolastico e gestione",
            "riga": "Scuola dell'infanzia", "voce": "", "ncol": "1", "colonna": "Istituti (1)",
            "valore": "1204", "simbolo": ""})
        scopes = {(row["tabella"], row["ambito"], row["codice"], row["nome"], row["regione"],
                   row["area"]) for row in rows}
        for scope in [("N062", "area", "1", "NORD", "", "NORD"),
                      ("R068", "regione", "8", "LOMBARDIA", "LOMBARDIA", "NORD"),
                      ("D06106", "diocesi", "106", "Milano", "LOMBARDIA", "NORD"),
                      ("D0649", "diocesi", "49", "SS. Trinità Di Cava Dè Tirreni", "CAMPANIA",
                       "SUD"),
                      ("D0611", "diocesi", "11", "Trivento", "ABRUZZO MOLISE", "SUD")]:
            self.assertIn(scope, scopes)
        # The same figure is found by its block and column number in every full table.
        classes = [row for row in rows if row["blocco"] == "3" and row["ncol"] == "6" and
                   row["riga"] == "TOTALE" and row["voce"] == ""]
        self.assertEqual(len(classes), len([t for t in tables if t not in
                                            ("D0611", "D0616", "D0688", "D06162", "D06177",
                                             "D06196")]))
        self.assertEqual({row["colonna"] for row in classes}, {"Totale (6)", "Totale"})

    def test_one_table_on_standard_output_is_its_rows_of_the_long_file(self):
        rows = records(self.long_file(), ";")
        for name, args in (("N061", ["--esporta", "nazionale"]),
                           ("D0611", ["--esporta", "diocesi:11"])):
            with self.subTest(name):
                proc = export(*args, "--formato", "lungo", cwd=SAMPLE)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                self.assertEqual(records(proc.stdout, ";"),
                                 [row for row in rows if row["tabella"] == name])
        commas = export("--esporta", "D0611", "--formato", "lungo", "--separatore", ",",
                        cwd=SAMPLE)
        self.assertEqual(commas.returncode, 0, commas.stderr)
        self.assertTrue(commas.stdout.startswith(HEADER.replace(";", ",").encode() + b"\r\n"))
        self.assertEqual(records(commas.stdout, ","),
                         [row for row in rows if row["tabella"] == "D0611"])

    def test_pandas_reads_integers_whose_sums_hold(self):
        seen = pandas_reads(self, os.path.join(self.folder, "annuario.csv"), ";")
        self.assertEqual(seen["dtype"], "Int64")
        self.assertEqual(seen["columns"], HEADER.split(";"))
        self.assertEqual(seen["rows"], len(records(self.long_file(), ";")))
        self.assertEqual(seen["none"], seen["dashes"], "a value is missing where - stands")
        block = seen["first_block"]
        levels = [riga for riga, voci in block.items() if set(voci) == {"", "statali", "paritarie"}]
        self.assertEqual(len(levels), 4)
        for riga in levels:
            for ncol, value in block[riga][""].items():
                self.assertEqual(block[riga]["statali"][ncol] + block[riga]["paritarie"][ncol],
                                 value, (riga, ncol))
        for ncol, value in block["TOTALE GENERALE"][""].items():
            self.assertEqual(sum(block[riga][""][ncol] for riga in levels), value, ncol)
        commas = os.path.join(self.root, "virgole")
        proc = export("--esporta", "tutto", commas, "--formato", "lungo", "--separatore", ",",
                      cwd=SAMPLE)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(pandas_reads(self, os.path.join(commas, "annuario.csv"), ","), seen)

    def test_every_figure_of_the_page_files_is_once_in_the_long_file(self):
        self.assertEqual(self.pages_proc.returncode, 0, self.pages_proc.stderr)
        # (table, label, column, figure): a page row's label is the long row's sub-row label
        # where it has one, its row label otherwise.
        pages = Counter()
        for name in sample_tables():
            with open(os.path.join(self.pages, name + ".csv"), "rb") as f:
                page_rows = rows_of(f.read()[len(BOM):], ";")
            for row in page_rows[1:]:
                for ncol, cell in enumerate(row[1:], 1):
                    if cell.isdigit():
                        pages[(name, row[0], ncol, int(cell))] += 1
        long = Counter((row["tabella"], row["voce"] or row["riga"], int(row["ncol"]),
                        int(row["valore"]))
                       for row in records(self.long_file(), ";") if row["valore"])
        self.assertEqual(sum(pages.values()), sum(long.values()))
        self.assertEqual(pages, long)

    def test_the_data_package_describes_the_file(self):
        for separator, name in ((";", "lungo"), (",", "virgole")):
            with self.subTest(separator=separator):
                folder = os.path.join(self.root, name)
                if not os.path.exists(folder):
                    export("--esporta", "tutto", folder, "--formato", "lungo", "--separatore",
                           separator, cwd=SAMPLE)
                with open(os.path.join(folder, "datapackage.json"), "rb") as f:
                    package = json.loads(f.read().decode("utf-8"))
                self.assertEqual(package["profile"], "tabular-data-package")
                self.assertEqual(package["title"], NATIONAL_HEADING)
                self.assertEqual(package["anno"], 2006)
                [resource] = package["resources"]
                self.assertEqual(resource["profile"], "tabular-data-resource")
                self.assertEqual(resource["path"], "annuario.csv")
                self.assertEqual(resource["dialect"]["delimiter"], separator)
                self.assertEqual(resource["dialect"]["lineTerminator"], "\r\n")
                schema = resource["schema"]
                with open(os.path.join(folder, resource["path"]), "rb") as f:
                    data = f.read()
                rows = records(data, separator)
                header = data.split(b"\r\n", 1)[0].decode("utf-8-sig").split(separator)
                self.assertEqual([field["name"] for field in schema["fields"]], header)
                self.assertEqual(schema["missingValues"], [""])
                types = {field["name"]: field["type"] for field in schema["fields"]}
                self.assertEqual(types["valore"], "integer")
                for field, kind in types.items():
                    if kind != "integer":
                        self.assertEqual(kind, "string")
                        continue
                    for row in rows:
                        value = row[field]
                        self.assertTrue(value in schema["missingValues"] or
                                        str(int(value)) == value, (field, value))
                allowed = next(field["constraints"]["enum"] for field in schema["fields"]
                               if field["name"] == "ambito")
                self.assertEqual({row["ambito"] for row in rows}, set(allowed))


class MisfitTest(E2ECase):
    """A table whose rows do not make blocks."""

    def test_a_ragged_table_goes_out_cell_by_cell_and_is_named(self):
        copy = os.path.join(self.tmp, "copy")
        shutil.copytree(SAMPLE, copy)
        path = os.path.join(copy, "D06106")
        with open(path, "rb") as f:
            lines = f.read().decode("cp437").split("\r\n")
        lines[6] = lines[6][:40] + "│" + lines[6][41:]  # a rule inside a value column
        with open(path, "wb") as f:
            f.write("\r\n".join(lines).encode("cp437"))
        folder = os.path.join(self.tmp, "out")
        proc = export("--esporta", "tutto", folder, "--formato", "lungo", cwd=copy)
        tables = sample_tables()
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertEqual(proc.stderr.decode(), "annuario: tabella D06106 esportata cella per "
                         "cella: la riga 7 ha 7 colonne invece di 6\n")
        self.assertEqual(proc.stdout.decode(),
                         "esportate %d tabelle di %d nella cartella %s; 1 cella per cella: "
                         "D06106\n" % (len(tables), len(tables), folder))
        with open(os.path.join(folder, "annuario.csv"), "rb") as f:
            rows = [row for row in records(f.read(), ";") if row["tabella"] == "D06106"]
        self.assertEqual({(row["blocco"], row["sezione"], row["voce"], row["colonna"])
                          for row in rows}, {("", "", "", "")})
        self.assertIn({"riga": "TOTALE", "ncol": "8", "valore": "314", "simbolo": ""},
                      [{key: row[key] for key in ("riga", "ncol", "valore", "simbolo")}
                       for row in rows])
        one = export("--esporta", "D06106", "--formato", "lungo", cwd=copy)
        self.assertEqual(one.returncode, 0)
        self.assertEqual(one.stderr, proc.stderr)
        self.assertEqual(records(one.stdout, ";"), rows)
