"""End-to-end tests of the web edition (`annuario --esporta tutto CARTELLA --formato html`) in a
real browser: Debian's Chromium, headless, driven by playwright-core, with axe-core checking the
pages against WCAG 2.1 A and AA; both from npm, installed for the run into its own temporary
folder (tests/web/package-lock.json), with a cache of its own, and removed afterwards.

Data: the site of the sample yearbook, written once for the group; the long file of the same
tables (`--formato lungo`) as the model's figures; what the browser saw (tests/web/browser.mjs),
gathered in one run of the browser for the whole group.
"""

import atexit
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import harness
from harness import E2ECase

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "..", "web")))
import driver  # noqa: E402

SAMPLE = os.path.normpath(os.path.join(HERE, "..", "..", "data"))

# One page of each kind: the index, the national table, an area, a region, a full and a short
# diocese table, the comparisons.
PAGE_KINDS = ["index.html", "N061.html", "N062.html", "R068.html", "D06106.html", "D0611.html",
              "confronti.html"]


def export(*args, cwd=None):
    return subprocess.run([harness.BINARY, "--dati", SAMPLE, *args], cwd=cwd,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)


def figure(text):
    """What a cell of a page holds: its number without the thousands points, "-", the text or
    None when it is empty."""
    text = text.strip()
    if not text:
        return None
    digits = text.replace(".", "")
    return int(digits) if digits.isdigit() else text


# The Python that Debian's pandas is installed for.
SYSTEM_PYTHON = "/usr/bin/python3"

# The names of the rows (JSON on stdin: rows of cells, the column, the direction) in the order of
# pandas' stable sort of the column's figures, rows without one last.
PANDAS_ORDER = """
import json, sys
import pandas as pd
job = json.load(sys.stdin)
frame = pd.DataFrame(job["rows"])
values = pd.to_numeric(frame[job["column"]].str.replace(".", "", regex=False), errors="coerce")
order = values.sort_values(ascending=job["ascending"], kind="stable", na_position="last")
json.dump(frame.loc[order.index, 2].tolist(), sys.stdout)
"""


def pandas_order(case, rows, column, ascending):
    """The order of `rows` by `column` as pandas sorts them."""
    probe = subprocess.run([SYSTEM_PYTHON, "-c", "import pandas"], capture_output=True) \
        if os.path.exists(SYSTEM_PYTHON) else None
    if probe is None or probe.returncode != 0:
        harness.missing_part(case, "pandas (python3-pandas) is not installed for "
                             + SYSTEM_PYTHON)
    done = subprocess.run([SYSTEM_PYTHON, "-c", PANDAS_ORDER], capture_output=True, check=True,
                          input=json.dumps({"rows": rows, "column": column,
                                            "ascending": ascending}).encode())
    return json.loads(done.stdout)


class Browser:
    """The site and what one run of the browser saw of it, made once for the group."""
    ready = None  # (site, results by task name) or the reason the group cannot run

    @classmethod
    def get(cls, case):
        if cls.ready is None:
            cls.ready = cls.make()
        if isinstance(cls.ready, str):
            harness.missing_part(case, cls.ready)
        return cls.ready

    @classmethod
    def make(cls):
        root = tempfile.mkdtemp(prefix="annuario-web-", dir=harness.temp_root())
        atexit.register(shutil.rmtree, root, True)
        try:
            tools = driver.install(root)
        except driver.Unavailable as missing:
            return str(missing)
        site = os.path.join(root, "sito")
        done = export("--esporta", "tutto", site, "--formato", "html")
        if done.returncode != 0:
            raise AssertionError("the site was not written: " + done.stderr.decode())
        long_file = export("--esporta", "tutto", os.path.join(root, "lungo"), "--formato", "lungo")
        if long_file.returncode != 0:
            raise AssertionError("the long file was not written: " + long_file.stderr.decode())
        tables = sorted(name for name in os.listdir(site)
                        if name.endswith(".html") and name not in ("index.html",
                                                                   "confronti.html"))
        tasks = {}
        for page in PAGE_KINDS:
            tasks["check " + page] = {"kind": "check", "page": page}
            tasks["narrow " + page] = {"kind": "check", "page": page, "width": 320}
            tasks["zoomed " + page] = {"kind": "check", "page": page, "width": 640}
            tasks["links " + page] = {"kind": "links", "page": page}
        for page in tables:
            tasks["cells " + page] = {"kind": "cells", "page": page}
        for column in (3, 7):
            for clicks in (1, 2):
                tasks["sort %d %d" % (column, clicks)] = {"kind": "sort", "page": "confronti.html",
                                                          "column": column, "clicks": clicks}
        tasks["sort none"] = {"kind": "sort", "page": "confronti.html", "column": 3,
                              "clicks": 0}
        tasks["filter trinita"] = {"kind": "filter", "page": "index.html", "text": "trinita"}
        tasks["filter cava de"] = {"kind": "filter", "page": "index.html", "text": "cava de"}
        results = dict(zip(tasks, driver.run(tools, site, list(tasks.values()))))
        with open(os.path.join(root, "lungo", "annuario.csv"), encoding="utf-8-sig",
                  newline="") as f:
            long_rows = list(csv.DictReader(f, delimiter=";"))
        return site, tables, results, long_rows


class WebEditionTest(E2ECase):

    def setUp(self):
        super().setUp()
        self.site, self.tables, self.results, self.long_rows = Browser.get(self)

    def test_the_site_holds_its_pages_and_nothing_else(self):
        names = set(os.listdir(self.site))
        self.assertEqual(names, {"index.html", "confronti.html", "annuario.css", "annuario.js"}
                         | set(self.tables))
        self.assertIn("N061.html", names)
        self.assertIn("R0616.html", names)
        self.assertIn("D06226.html", names)
        self.assertEqual(len(self.tables), 238)

    def test_every_kind_of_page_is_accessible_and_stays_in_its_folder(self):
        for page in PAGE_KINDS:
            for mode in ("check", "narrow", "zoomed"):
                with self.subTest(page=page, mode=mode):
                    seen = self.results["%s %s" % (mode, page)]
                    self.assertEqual(seen["axe"], [])
                    self.assertEqual(seen["outside"], [])
                    self.assertEqual(seen["errors"], [])
                    # Narrow or zoomed, a wide table scrolls in its box; the page does not.
                    self.assertLessEqual(seen["widths"]["page"], seen["widths"]["window"])

    def test_without_the_script_every_page_is_linked(self):
        index = self.results["links index.html"]
        self.assertFalse(index["filter"])
        self.assertEqual(set(index["links"]),
                         set(self.tables) | {"confronti.html", "index.html"})
        diocese = self.results["links D06106.html"]["links"]
        for step in ("N061.html", "N062.html", "R068.html", "D06106.html", "index.html"):
            self.assertIn(step, diocese)
        # The comparisons are whole and in code order without the script.
        rows = self.results["links confronti.html"]["rows"]
        self.assertEqual(rows[:5], ["Italia", "NORD", "CENTRO", "SUD", "ABRUZZO MOLISE"])
        self.assertEqual(len(rows), 238)

    def test_the_figures_in_the_browser_are_the_models(self):
        expected = {}
        for row in self.long_rows:
            value = int(row["valore"]) if row["valore"] else row["simbolo"]
            key = (row["tabella"], int(row["blocco"]), row["riga"], row["voce"], int(row["ncol"]))
            expected.setdefault(key, []).append(value)
        shown = {}
        for page in self.tables:
            name = page[:-5]
            for table in self.results["cells " + page]:
                self.assertTrue(table["id"].startswith("b"), (page, table["id"]))
                block = int(table["id"][1:])
                parent = None
                for row in table["rows"]:
                    if row["sub"]:
                        riga, voce = parent, row["label"]
                        # Read with the label it is indented under.
                        self.assertEqual(row["read"], parent + ", " + voce, page)
                    else:
                        parent = riga = row["label"]
                        voce = ""
                    for column, text in enumerate(row["cells"], 1):
                        value = figure(text)
                        if value is not None:
                            shown.setdefault((name, block, riga, voce, column), []).append(value)
        self.assertEqual(len(shown), len(expected))
        for key, values in expected.items():
            self.assertEqual(shown.get(key), values, key)

    def test_sorting_the_comparisons_is_a_stable_sort_with_ties_in_code_order(self):
        first = self.results["sort none"]
        self.assertIsNone(first["sort"])
        for column in (3, 7):
            for clicks, ascending in ((1, True), (2, False)):
                with self.subTest(column=column, clicks=clicks):
                    seen = self.results["sort %d %d" % (column, clicks)]
                    self.assertEqual(seen["sort"], "ascending" if ascending else "descending")
                    self.assertEqual([row[2] for row in seen["rows"]],
                                     pandas_order(self, first["rows"], column, ascending))

    def test_the_filter_finds_a_diocese_with_case_and_accents_aside(self):
        found = self.results["filter trinita"]
        self.assertEqual(found["shown"], ["49 SS. Trinità Di Cava Dè Tirreni"])
        self.assertEqual(found["told"], "1 diocesi trovata")
        both = self.results["filter cava de"]["shown"]
        self.assertEqual(both, ["32 Amalfi Cava Dei Tirreni", "49 SS. Trinità Di Cava Dè Tirreni"])

    def test_one_table_alone_is_whole_on_standard_output(self):
        done = export("--esporta", "diocesi:106", "--formato", "html")
        self.assertEqual(done.returncode, 0, done.stderr)
        page = done.stdout.decode("utf-8")
        self.assertIn("<style>", page)
        self.assertNotIn("href=", page)
        self.assertNotIn("src=", page)
        with open(os.path.join(self.site, "D06106.html"), encoding="utf-8") as f:
            in_site = f.read()
        # The same tables as the site's page.
        self.assertEqual(page[page.index("<main>"):page.index("</main>")],
                         in_site[in_site.index("<main>"):in_site.index("</main>")])


if __name__ == "__main__":
    unittest.main()
