"""Workbooks (.xlsx) read back by spreadsheet programs that no one here wrote: openpyxl (Debian's
python3-openpyxl, importable from the system's Python), LibreOffice headless (each sheet to CSV)
and Gnumeric's ssconvert; and the workbook's own XML, read with zipfile.

Data: the path of a workbook; what each reader gives, as plain Python values: per sheet its
cells by their row and column (from 1), each (type, value) for openpyxl, the CSV rows for the
two programs.
"""

import csv
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

# Run by a Python that has openpyxl: every sheet's cells with their types, its frozen panes, its
# autofilter and its links, as JSON on standard output.
_OPENPYXL_READER = r"""
import json, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for sheet in book.worksheets:
    cells = {}
    links = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells["%d,%d" % (cell.row, cell.column)] = [cell.data_type, cell.value]
            if cell.hyperlink is not None:
                links["%d,%d" % (cell.row, cell.column)] = cell.hyperlink.location
    out.append({"name": sheet.title, "cells": cells, "links": links,
                "freeze": sheet.freeze_panes, "filter": sheet.auto_filter.ref,
                "charts": len(sheet._charts)})
json.dump(out, sys.stdout)
"""


def openpyxl_python():
    """The first Python that can import openpyxl (this one, the system's), or None."""
    for python in (sys.executable, "/usr/bin/python3"):
        if python and os.access(python, os.X_OK) and subprocess.run(
                [python, "-c", "import openpyxl"], stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL).returncode == 0:
            return python
    return None


class Sheet:
    """One sheet as openpyxl read it."""

    def __init__(self, data):
        self.name = data["name"]
        self.cells = {tuple(int(n) for n in key.split(",")): tuple(value)
                      for key, value in data["cells"].items()}
        self.links = {tuple(int(n) for n in key.split(",")): location
                      for key, location in data["links"].items()}
        self.freeze = data["freeze"]
        self.filter = data["filter"]
        self.charts = data["charts"]

    def value(self, row, column):
        """The value at `row`, `column` (from 1), or None."""
        found = self.cells.get((row, column))
        return found[1] if found else None

    def rows(self):
        """The values, row by row to the last row that holds one, each row to its last value;
        empty cells as ""."""
        if not self.cells:
            return []
        last_row = max(r for r, _ in self.cells)
        out = []
        for r in range(1, last_row + 1):
            columns = [c for rr, c in self.cells if rr == r]
            width = max(columns) if columns else 0
            out.append([self.value(r, c) if self.value(r, c) is not None else ""
                        for c in range(1, width + 1)])
        return out

    def find(self, value):
        """The (row, column) of the first cell, row by row, that holds `value`, or None."""
        for key in sorted(self.cells):
            if self.cells[key][1] == value:
                return key
        return None


def read_with_openpyxl(python, path):
    """The sheets of the workbook at `path`, in their order, as openpyxl reads them."""
    done = subprocess.run([python, "-c", _OPENPYXL_READER, path], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120, check=False)
    if done.returncode != 0:
        raise AssertionError("openpyxl could not read %s:\n%s" % (path, done.stderr.decode()))
    return [Sheet(data) for data in json.loads(done.stdout)]


def formulas(path):
    """The formula elements (<f>) of every sheet of the workbook at `path`, by sheet file."""
    found = {}
    with zipfile.ZipFile(path) as book:
        for name in book.namelist():
            if name.startswith("xl/worksheets/") and name.endswith(".xml"):
                hits = re.findall(rb"<f[ >]", book.read(name))
                if hits:
                    found[name] = len(hits)
    return found


def chart_ranges(path):
    """The ranges that the workbook's charts draw (<c:f> elements), chart by chart."""
    with zipfile.ZipFile(path) as book:
        return [re.findall(r"<c:f>([^<]*)</c:f>", book.read(name).decode("utf-8"))
                for name in sorted(book.namelist()) if name.startswith("xl/charts/chart")]


def _csv_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        return [row for row in csv.reader(f)]


def libreoffice_sheets(path, scratch):
    """Every sheet of the workbook at `path` as LibreOffice headless writes it in CSV (UTF-8,
    commas, each cell as shown), by sheet name; with a user profile of its own under `scratch`."""
    profile = os.path.join(scratch, "lo-profile")
    out = os.path.join(scratch, "lo-out")
    os.makedirs(out, exist_ok=True)
    # Comma, double quote, UTF-8, from line 1; the cells as shown; every sheet in a file of its
    # own (the last field, -1), named after the workbook and the sheet.
    options = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"
    done = subprocess.run(
        ["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
         "--convert-to", options, "--outdir", out, path],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240,
        env=dict(os.environ, HOME=scratch))
    stem = os.path.splitext(os.path.basename(path))[0]
    sheets = {}
    for found in glob.glob(os.path.join(out, stem + "-*.csv")):
        sheets[os.path.basename(found)[len(stem) + 1:-4]] = _csv_rows(found)
    if not sheets:
        raise AssertionError("LibreOffice wrote no sheet of %s:\n%s\n%s" % (
            path, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")))
    return sheets


def gnumeric_sheets(path, scratch):
    """Every sheet of the workbook at `path` as Gnumeric's ssconvert writes it in CSV, by sheet
    name."""
    out = os.path.join(scratch, "gnumeric-out")
    os.makedirs(out, exist_ok=True)
    done = subprocess.run(
        ["ssconvert", "-S", "--export-type=Gnumeric_stf:stf_csv", path,
         os.path.join(out, "%s.csv")],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240,
        env=dict(os.environ, HOME=scratch))
    if done.returncode != 0:
        raise AssertionError("ssconvert could not read %s:\n%s" % (
            path, done.stderr.decode(errors="replace")))
    return {os.path.basename(found)[:-4]: _csv_rows(found)
            for found in glob.glob(os.path.join(out, "*.csv"))}


def as_shown(rows):
    """Rows of values as a CSV of the cells as shown holds them: numbers in plain digits, every
    row to its last non-empty cell, no empty rows at the end."""
    out = []
    for row in rows:
        cells = ["%d" % v if isinstance(v, (int, float)) and not isinstance(v, bool) else
                 ("" if v is None else str(v)) for v in row]
        while cells and cells[-1] == "":
            cells.pop()
        out.append(cells)
    while out and not out[-1]:
        out.pop()
    return out


def missing_programs():
    """The spreadsheet programs that are not here, with their Debian packages."""
    return ["%s (Debian package %s)" % (program, package)
            for program, package in (("soffice", "libreoffice-calc-nogui"),
                                     ("ssconvert", "gnumeric"))
            if shutil.which(program) is None]


def scratch_folder(parent):
    """A new folder under `parent` for the programs' profiles and outputs."""
    return tempfile.mkdtemp(prefix="readers-", dir=parent)
