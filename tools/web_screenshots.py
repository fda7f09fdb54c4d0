#!/usr/bin/env python3
"""Makes the screenshots of the web edition from the real program and a real browser.

The program writes the site of the sample yearbook in data/ (`--esporta tutto DIR --formato
html`) into a temporary folder; Chromium, headless, driven by the web tests' driver
(tests/web/browser.mjs, playwright-core from npm into the same temporary folder), takes the
pages at 1280 and at 320 px wide and prints the national table as PDF, whose pages pdftoppm
(Debian: poppler-utils) turns into PNG.

Files written (into build/web-screenshots/ unless --out says otherwise; the README shows
web-table.png and web-confronti-chart.png, copied into doc/screenshots/):
  web-index.png             the index, 1280 px wide
  web-table.png             the national table's page, 1280 px wide
  web-confronti.png         the comparisons, 1280 px wide
  web-confronti-chart.png   the comparisons' first chart, 1280 px wide
  web-table-320.png         the national table's page, 320 px wide
  web-index-320.png         the index, 320 px wide
  web-print-N.png           the pages of the national table's print preview (A4)

Needs node, npm, chromium and pdftoppm; the program must be built first (`make build`).

Usage: tools/web_screenshots.py [--binary build/annuario] [--out build/web-screenshots]
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import driver  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "annuario"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "web-screenshots"))
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    work = tempfile.mkdtemp(prefix="annuario-web-shots.")
    try:
        site = os.path.join(work, "site")
        subprocess.run([args.binary, "--dati", os.path.join(ROOT, "data"), "--esporta", "tutto",
                        site, "--formato", "html"], check=True, stdout=subprocess.DEVNULL)
        tools = driver.install(work)
        pdf = os.path.join(work, "print.pdf")
        shots = [
            ("index.html", 1280, "web-index.png"),
            ("N061.html", 1280, "web-table.png"),
            ("confronti.html", 1280, "web-confronti.png"),
            ("confronti.html#g1c", 1280, "web-confronti-chart.png"),
            ("N061.html", 320, "web-table-320.png"),
            ("index.html", 320, "web-index-320.png"),
        ]
        tasks = [{"kind": "shot", "page": page, "width": width, "file": os.path.join(out, name)}
                 for page, width, name in shots]
        tasks.append({"kind": "shot", "page": "N061.html", "print": True, "file": pdf})
        os.makedirs(out, exist_ok=True)
        driver.run(tools, site, tasks)
        for old in glob.glob(os.path.join(out, "web-print-*.png")):
            os.remove(old)
        subprocess.run(["pdftoppm", "-r", "60", "-png", pdf, os.path.join(out, "web-print")],
                       check=True)
        for name in sorted(os.listdir(out)):
            if name.startswith("web-"):
                print(os.path.join(args.out, name))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
