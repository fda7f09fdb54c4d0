#!/usr/bin/env python3
"""Checks the layering of src/: which folder may include which, who may call the operating
system, and what only one file may do.

The layers are those of the build: each `annuario_layer(NAME DEPENDENCIES...)` of CMakeLists.txt
makes the library of src/NAME, and a folder's files may include from the folder itself and from
every folder its library links, directly or through another; main.cpp at the top may include from
all of them. Only the folders of OS_FOLDERS and main.cpp may include an operating-system header
(OS_HEADER). Exit status 0 when the tree keeps to it, 1 with one line per fault otherwise.

Usage: check_layers.py SRC_DIR [CMAKELISTS]   (CMAKELISTS: SRC_DIR/../CMakeLists.txt unless given)
"""

import os
import re
import sys

LAYER = re.compile(r"^\s*annuario_layer\((\w+)([^)]*)\)", re.MULTILINE)
# The host layer holds every call of the operating system; the terminal front end drives the
# terminal itself.
OS_FOLDERS = {"host", "terminal"}
OS_HEADER = re.compile(
    r'#\s*include\s*<(unistd\.h|fcntl\.h|poll\.h|spawn\.h|signal\.h|csignal|termios\.h|'
    r'langinfo\.h|dirent\.h|pthread\.h|windows\.h|(?:sys|linux|asm)/[\w/]+\.h)>')
TERMINAL_LIBRARY = re.compile(r'#\s*include\s*[<"](n?curses\w*\.h|term\.h|termcap\.h)[>"]')
PROJECT_INCLUDE = re.compile(r'#\s*include\s*"([a-z]+)/[^"]+"')
# The error numbers are spelt only where they are named (console/trap.h): code raises and tests
# them by name.
NUMBERS_FILE = "console/trap.h"
BARE_NUMBER_USE = re.compile(
    r"(Raise\(\s*|(?:\.|->)number\s*[!=]=\s*|ErrorNumber\(\)\s*[!=]=\s*)\d")
# The printer's failure causes: their words, and the names of their numbers, stand only in the
# table of causes (console/printer_device.h); everything else goes through that table.
CAUSES_FILE = "console/printer_device.h"
PRINTER_WORDS = ("CARTA ESAURITA", "STAMPANTE NON PRONTA", "ERRORE DELLA STAMPANTE")
PRINTER_NUMBER_NAMES = re.compile(r"\b(kDeviceTimeOut|kOutOfPaper|kDeviceIoError)\b")


def layers(cmakelists):
    """The folders each folder of src/ may include from, read from the build's layers."""
    direct = {}
    for name, dependencies in LAYER.findall(open(cmakelists, encoding="utf-8").read()):
        direct[name] = {d[len("annuario_"):] for d in dependencies.split()
                        if d.startswith("annuario_")}
    allowed = {}
    for name in direct:
        reached, todo = {name}, [name]
        while todo:
            for below in direct.get(todo.pop(), ()):
                if below not in reached:
                    reached.add(below)
                    todo.append(below)
        allowed[name] = reached
    return allowed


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
    cmakelists = sys.argv[2] if len(sys.argv) > 2 else os.path.join(src, "..", "CMakeLists.txt")
    allowed = layers(cmakelists)
    faults = []
    if not allowed:
        faults.append("%s makes no layer (annuario_layer)" % cmakelists)
    terminal_users = []
    printer_words = set()
    for folder, path in sources(src):
        text = open(path, encoding="utf-8").read()
        shown = os.path.relpath(path, src)
        if folder and folder not in allowed:
            faults.append("%s: folder %s has no place in the layers" % (shown, folder))
            continue
        for included in PROJECT_INCLUDE.findall(text):
            if folder and included not in allowed[folder]:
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
        if shown != NUMBERS_FILE and BARE_NUMBER_USE.search(text):
            faults.append("%s spells an error number; use its name (%s)" % (shown, NUMBERS_FILE))
        if shown not in (NUMBERS_FILE, CAUSES_FILE) and PRINTER_NUMBER_NAMES.search(text):
            faults.append("%s names a printer error number; use the causes of %s" %
                          (shown, CAUSES_FILE))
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
