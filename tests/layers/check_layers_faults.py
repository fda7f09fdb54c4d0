#!/usr/bin/env python3
"""Shows that the layer check catches the faults it is there for: it runs check_layers.py on
copies of src/ with one fault each (a file of console/ that calls the system, frame/ including
from host/, host/ including from program/) and expects each to be reported, and the tree itself
to pass.

Usage: check_layers_faults.py SRC_DIR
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
]


def check(src):
    return subprocess.run([sys.executable, "-B", CHECK, src], capture_output=True, text=True)


def main():
    src = sys.argv[1]
    failures = []
    if check(src).returncode != 0:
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
            result = check(tree)
            if result.returncode == 0 or words not in result.stdout:
                failures.append("%s: not reported (%r)" % (what, result.stdout))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
