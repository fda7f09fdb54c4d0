#!/usr/bin/env python3
"""Measures the web edition and prints a Markdown report (the web section of bench/RESULTS.md)
on standard output:
  - the whole sample site (`--esporta tutto DIR --formato html`) against the default export of
    the same yearbook (`--esporta tutto DIR`), interleaved, median of RUNS runs each (goal: the
    site within 2x);
  - the largest page of the site (goal: 100 KB at most);
  - the browser's load time of that page from file:// (Chromium headless, through
    tests/web/browser.mjs): the median of 20 loads, from the start of the navigation to the load
    event (goal: 100 ms at most).

Usage: bench/web.py [--build DIR] [--runs N]
It builds the program in DIR (build/ by default); playwright-core comes from npm into a
temporary folder, removed at the end with every file written.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import driver  # noqa: E402


def run_ms(argv):
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                       check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", build, "-j", "2", "--target", "annuario"], check=True,
                   stdout=sys.stderr)
    program = os.path.join(build, "annuario")
    sample = os.path.join(ROOT, "data")
    work = tempfile.mkdtemp(prefix="annuario-web-bench.")
    try:
        site_ms, default_ms = [], []
        for run in range(args.runs):
            for times, extra in ((default_ms, []), (site_ms, ["--formato", "html"])):
                folder = os.path.join(work, "out%d-%d" % (run, len(times)))
                times.append(run_ms([program, "--dati", sample, "--esporta", "tutto", folder]
                                    + extra))
                shutil.rmtree(folder)
        site = os.path.join(work, "site")
        subprocess.run([program, "--dati", sample, "--esporta", "tutto", site, "--formato",
                        "html"], check=True, stdout=subprocess.DEVNULL)
        sizes = {name: os.path.getsize(os.path.join(site, name)) for name in os.listdir(site)}
        largest = max(sizes, key=sizes.get)
        total = sum(sizes.values())

        tools = driver.install(work)
        loads = driver.run(tools, site, [{"kind": "load", "page": largest, "times": 20},
                                         {"kind": "load", "page": "N061.html", "times": 20}])
    finally:
        shutil.rmtree(work, ignore_errors=True)

    site_median = statistics.median(site_ms)
    default_median = statistics.median(default_ms)
    print("| figure | measured | goal |")
    print("|---|---|---|")
    print("| `--esporta tutto` (page-shaped CSV), median of %d | %.1f ms | |"
          % (args.runs, default_median))
    print("| `--esporta tutto --formato html` (the site), median of %d | %.1f ms (%.2fx) | "
          "≤ 2x |" % (args.runs, site_median, site_median / default_median))
    print("| the site: %d files | %.0f KB | |" % (len(sizes), total / 1024))
    print("| largest page (`%s`) | %.1f KB | ≤ 100 KB |" % (largest, sizes[largest] / 1024))
    print("| load of `%s` in Chromium headless, median of 20 | %.1f ms | ≤ 100 ms |"
          % (largest, loads[0]["median"]))
    print("| load of `N061.html`, median of 20 | %.1f ms | |" % loads[1]["median"])


if __name__ == "__main__":
    main()
