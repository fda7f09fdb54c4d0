#!/usr/bin/env python3
"""Checks the layering of src/: which folder may include which, who may call the operating
system, and what only one file may do.

Data: ALLOWED maps each folder of src/ to the folders its files may include from; main.cpp at the
top may include from all of them. Only the folders of OS_FOLDERS and main.cpp may include an
operating-system header (OS_HEADER). Exit status 0 when the tree keeps to it, 1 with one line per
fault otherwise.

Usage: check_layers.py SRC_DIR
"""

import os
import re
import sys

ALLOWED = {
    "console": {"console"},
    "host": {"console", "host"},
    "terminal": {"console", "host", "terminal"},
    "program": {"console", "program"},
    "scopes": {"console", "program", "scopes"},
    "tables": {"console", "program", "tables"},
    "frame": {"console", "program", "scopes", "tables", "frame"},
    # A table as a value and the scopes it belongs to, read through the console's files.
    "model": {"console", "program", "scopes", "model"},
    # The export is a front end of the command line, as the terminal is, and writes through
    # the host.
    # The pages of the web edition, written from the model of a table.
    "web": {"console", "program", "scopes", "model", "web"},
    "csv": {"console", "host", "program", "scopes", "model", "web", "csv"},
}
# The host layer holds every call of the operating system; the terminal front end drives the
# terminal itself.
OS_FOLDERS = {"host", "terminal"}
OS_HEADER = re.compile(
    r'#\s*include\s*<(unistd\.h|fcntl\.h|poll\.h|spawn\.h|signal\.h|csignal|termios\.h|'
    r'langinfo\.h|dirent\.h|pthread\.h|windows\.h|(?:sys|linux|asm)/[\w/]+\.h)>')
TERMINAL_LIBRARY = re.compile(r'#\s*include\s*[<"](n?curses\w*\.h|term\.h|termcap\.h)[>"]')
PROJECT_INCLUDE = re.compile(r'#\s*include\s*"([a-z]+)/[^"]+"')
# The printer's failure causes: their words, and their numbers where code tests or raises them.
PRINTER_WORDS = ("CARTA ESAURITA", "STAMPANTE NON PRONTA", "ERRORE DELLA STAMPANTE")
PRINTER_NUMBER_USE = re.compile(r"(number\s*[!=]=\s*|Raise\(\s*)(24|27|57)\b")


def sources(src):
    """Yields (folder, path) for every C++ file under `src`; folder is "" for top-level files."""
    for root, _, names in os.walk(src):
        rel = os.path.relpath(root, src)
        folder = "" if rel == "." else rel.split(os.sep)[0]
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                yield folder, os.path.join(root, name)


def main():
    src = sys.argv[1]
    faults = []
    terminal_users = []
    printer_words = set()
    for folder, path in sources(src):
        text = open(path, encoding="utf-8").read()
        shown = os.path.relpath(path, src)
        if folder and folder not in ALLOWED:
            faults.append("%s: folder %s has no place in the layers" % (shown, folder))
            continue
        for included in PROJECT_INCLUDE.findall(text):
            if folder and included not in ALLOWED[folder]:
                faults.append("%s includes from %s/, which %s/ may not use" %
                              (shown, included, folder))
        if folder not in OS_FOLDERS and shown != "main.cpp":
            for header in OS_HEADER.findall(text):
                faults.append("%s includes <%s>: only host/ and terminal/ call the system" %
                              (shown, header))
        if TERMINAL_LIBRARY.search(text):
            terminal_users.append(shown)
        if any(words in text for words in PRINTER_WORDS):
            printer_words.add(shown)
        if PRINTER_NUMBER_USE.search(text) and not shown.endswith("printer_device.h"):
            faults.append("%s spells a printer error number; use the named causes" % shown)
    if len(terminal_users) != 1:
        faults.append("the terminal library must be included by exactly one file, not %s" %
                      (terminal_users or "none"))
    if len(printer_words) > 1:
        faults.append("the printer's causes are spelt in more than one file: %s" %
                      sorted(printer_words))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
