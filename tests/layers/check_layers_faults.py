#!/usr/bin/env python3
"""Shows that the layer check catches the faults it is there for: it runs check_layers.py on
copies of src/ with one fault each (a file of console/ that calls the system, frame/ including
from host/, host/ including from program/, an error raised or tested by its bare number, a
printer error number used outside the table of causes) and expects each to be reported, and the
tree itself to pass.

Usage: check_layers_faults.py SRC_DIR CMAKELISTS
"""

import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# (what, file under src/, line added at its top, words the report must hold)
FAULTS = [
    ("console/ calls the system", "console/screen.cpp", "#include <unistd.h>",
     "console/screen.cpp includes <unistd.h>"),
    ("console/ reaches a sys/ header", "console/files.cpp", "#include <sys/stat.h>",
     "console/files.cpp includes <sys/stat.h>"),
    ("frame/ includes from host/", "frame/startup.cpp", '#include "host/files.h"',
     "frame/startup.cpp includes from host/"),
    ("host/ includes from program/", "host/files_posix.cpp", '#include "program/program.h"',
     "host/files_posix.cpp includes from program/"),
    ("an error raised by its number", "tables/printing.cpp",
     "inline void Fails() { console::Raise(53); }", "tables/printing.cpp spells an error number"),
    ("an error tested by its number", "frame/menus.cpp",
     "inline bool Overflow(const console::TrapError& e) { return e.number == 6; }",
     "frame/menus.cpp spells an error number"),
    ("a printer number beside the causes", "tables/printing.cpp",
     "inline int Paper() { return console::kOutOfPaper; }",
     "tables/printing.cpp names a printer error number"),
]


def check(src, cmakelists):
    return subprocess.run([sys.executable, "-B", CHECK, src, cmakelists], capture_output=True,
                          text=True)


def main():
    src, cmakelists = sys.argv[1], sys.argv[2]
    failures = []
    if check(src, cmakelists).returncode != 0:
        failures.append("the tree itself does not pass")
    for what, path, line, words in FAULTS:
        with tempfile.TemporaryDirectory() as scratch:
            tree = os.path.join(scratch, "src")
            shutil.copytree(src, tree)
            target = os.path.join(tree, path)
            with open(target, encoding="utf-8") as f:
                text = f.read()
            with open(target, "w", encoding="utf-8") as f:
                f.write(line + "\n" + text)
            result = check(tree, cmakelists)
            if result.returncode == 0 or words not in result.stdout:
                failures.append("%s: not reported (%r)" % (what, result.stdout))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
