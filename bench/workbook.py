#!/usr/bin/env python3
"""Measures the workbook export against the CSV export of the same run and prints a Markdown
report (the workbook section of bench/RESULTS.md) on standard output: the whole sample
yearbook (data/) into a fresh folder, `--esporta tutto` (the page-shaped CSV, the default
format) and `--esporta tutto --formato xlsx`, interleaved, RUNS runs each: the median and
fastest times, the ratio of the medians, and the peak memory (maximum resident set from wait4)
of each; with the goals, the workbook at most 10 times the CSV and at most 32 MB.

Usage: bench/workbook.py [--build DIR] [--runs N]
It builds the program and the timer in DIR (build/ by default). Every file it writes is under
a temporary folder removed at the end.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

import export

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATIO_GOAL = 10.0
MEMORY_GOAL_MB = 32.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()

    args.build = os.path.abspath(args.build)
    program = os.path.join(args.build, "annuario")
    export.PTYTIME = os.path.join(args.build, "bench", "annuario_ptytime")
    subprocess.run(["cmake", "--build", args.build, "-j", "2", "--target", "annuario",
                    "annuario_ptytime"], check=True, stdout=sys.stderr)
    sample = os.path.join(ROOT, "data")
    forms = {"CSV (`--esporta tutto`)": [], "workbook (`--formato xlsx`)": []}
    extra = {"CSV (`--esporta tutto`)": [], "workbook (`--formato xlsx`)": ["--formato", "xlsx"]}
    work = tempfile.mkdtemp(prefix="annuario-workbook-bench.")
    try:
        for run in range(args.runs):
            # Interleaved, so that a change of the machine's load weighs on both alike.
            for form, runs in forms.items():
                out = os.path.join(work, "out%d" % run)
                seconds, peak, status = export.timed(
                    [program, "--dati", sample, "--esporta", "tutto", out] + extra[form])
                if status != 0:
                    sys.exit("the export (%s) failed with status %d" % (form, status))
                runs.append((seconds, peak))
                shutil.rmtree(out)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    csv_runs, book_runs = forms.values()
    csv_median = statistics.median(s for s, _ in csv_runs)
    book_median = statistics.median(s for s, _ in book_runs)
    ratio = book_median / csv_median
    book_peak_mb = max(p for _, p in book_runs) * 1024 / 1e6
    print("| Whole sample yearbook (%d runs each) | median | fastest | peak memory | goal | |"
          % args.runs)
    print("|---|---|---|---|---|---|")
    for form, runs in forms.items():
        seconds = [s for s, _ in runs]
        peak_mb = max(p for _, p in runs) * 1024 / 1e6
        goal = met = ""
        if runs is book_runs:
            goal = "≤ %.0f MB" % MEMORY_GOAL_MB
            met = "met" if peak_mb <= MEMORY_GOAL_MB else "NOT met"
        print("| %s | %s | %.2f ms | %.1f MB | %s | %s |"
              % (form, export.median_ms(seconds), min(seconds) * 1000, peak_mb, goal, met))
    print()
    print("Workbook / CSV, medians: %.2fx (goal ≤ %.0fx: %s); the workbook's peak memory "
          "%.1f MB (goal ≤ %.0f MB: %s)."
          % (ratio, RATIO_GOAL, "met" if ratio <= RATIO_GOAL else "NOT met", book_peak_mb,
             MEMORY_GOAL_MB, "met" if book_peak_mb <= MEMORY_GOAL_MB else "NOT met"))


if __name__ == "__main__":
    main()
