#!/usr/bin/env python3
"""Measures `annuario --esporta` and prints a Markdown report (the export section of
bench/RESULTS.md) on standard output:
  - the whole sample yearbook (data/) into a fresh folder with `--esporta tutto`, median and
    fastest of RUNS runs, beside `annuario --version` (the program's start alone) and `cp -r`
    of the same folder;
  - the same in the long form (`--formato lungo`: one annuario.csv and its datapackage.json),
    interleaved with the default form, against it: the ratio of the medians and the median of
    the ratios of each pair, with the goal of 2.5 times at most, and the peak memory of both;
  - one national table of 5, 50 and 500 MiB (79-byte lines, written by bench/measure.py) to
    /dev/null: the time, the rate and the peak memory (maximum resident set from wait4), to
    show that memory does not grow with the table.

Usage: bench/export.py [--build DIR] [--runs N] [--skip-500]
It builds the program and the timer in DIR (build/ by default). Every file it writes is
under a temporary folder removed at the end; the 500 MiB table needs about 600 MB there.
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
PTYTIME = None  # the timer, built beside the program


def timed(argv, cwd=None):
    """Runs `argv` once through bench/ptytime.c (-r: standard input from /dev/null, standard
    output to /dev/null, the clock from just before exec) and returns (seconds, peak resident
    set in KiB, exit status): a small C parent, so that the peak is the program's own."""
    command = [PTYTIME, "-r"] + (["-C", cwd] if cwd else []) + ["--"] + argv
    line = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout
    values = dict(pair.split("=") for pair in line.split())
    return float(values["wall"]), int(values["rss_kib"]), int(values["status"])


def median_ms(values):
    return "%.2f ms" % (statistics.median(values) * 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--skip-500", action="store_true")
    args = parser.parse_args()

    args.build = os.path.abspath(args.build)
    program = os.path.join(args.build, "annuario")
    global PTYTIME
    PTYTIME = os.path.join(args.build, "bench", "annuario_ptytime")
    if not os.path.exists(os.path.join(args.build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", args.build,
                        "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", args.build, "-j", "2", "--target", "annuario",
                    "annuario_ptytime"], check=True, stdout=sys.stderr)
    sample = os.path.join(ROOT, "data")
    work = tempfile.mkdtemp(prefix="annuario-export-bench.")
    try:
        rows = []
        whole, start, copy, long, peaks, long_peaks = [], [], [], [], [], []
        tables = 0
        long_size = 0
        for run in range(args.runs):
            # Interleaved, so that a change of the machine's load weighs on all alike.
            out = os.path.join(work, "out%d" % run)
            seconds, peak, status = timed([program, "--dati", sample, "--esporta", "tutto", out])
            if status != 0:
                sys.exit("the export failed with status %d" % status)
            whole.append(seconds)
            peaks.append(peak)
            tables = len([name for name in os.listdir(out) if name != "indice.csv"])
            shutil.rmtree(out)
            out = os.path.join(work, "long%d" % run)
            seconds, peak, status = timed([program, "--dati", sample, "--esporta", "tutto", out,
                                           "--formato", "lungo"])
            if status != 0:
                sys.exit("the export in the long form failed with status %d" % status)
            long.append(seconds)
            long_peaks.append(peak)
            long_size = os.path.getsize(os.path.join(out, "annuario.csv"))
            shutil.rmtree(out)
            start.append(timed([program, "--version"])[0])
            copied = os.path.join(work, "copy%d" % run)
            copy.append(timed(["cp", "-r", sample, copied])[0])
            shutil.rmtree(copied)
        rows.append(("Whole sample yearbook, `--esporta tutto` (%d tables, %d runs)"
                     % (tables, args.runs),
                     median_ms(whole), "%.2f ms" % (min(whole) * 1000)))
        rows.append(("`annuario --version` (the start alone)", median_ms(start),
                     "%.2f ms" % (min(start) * 1000)))
        rows.append(("`cp -r data` (the same %d files copied)" % len(os.listdir(sample)),
                     median_ms(copy), "%.2f ms" % (min(copy) * 1000)))

        big = []
        sizes = [5, 50] + ([] if args.skip_500 else [500])
        for mib in sizes:
            folder = os.path.join(work, "big%d" % mib)
            os.makedirs(folder)
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "measure.py"), "make",
                            os.path.join(folder, "N061"), str(mib), "--text",
                            os.path.join(folder, "NT061")], check=True)
            runs = [timed([program, "--esporta", "N061"], cwd=folder) for _ in range(3)]
            if any(status != 0 for _, _, status in runs):
                sys.exit("the export of the %d MiB table failed" % mib)
            seconds = statistics.median(r[0] for r in runs)
            peak = max(r[1] for r in runs)
            # The long form reads a table whole into the model before it writes it.
            long_runs = [timed([program, "--esporta", "N061", "--formato", "lungo"], cwd=folder)
                         for _ in range(3)]
            if any(status != 0 for _, _, status in long_runs):
                sys.exit("the export of the %d MiB table in the long form failed" % mib)
            big.append((mib, seconds, peak, statistics.median(r[0] for r in long_runs),
                        max(r[1] for r in long_runs)))
            shutil.rmtree(folder)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("| Figure | median | fastest |")
    print("|---|---|---|")
    for what, median, fastest in rows:
        print("| %s | %s | %s |" % (what, median, fastest))
    print()
    ratio = statistics.median(long) / statistics.median(whole)
    pairs = statistics.median(a / b for a, b in zip(long, whole))
    print("| The long form against the default form (%d pairs) | long | default | ratio of "
          "medians | median of pair ratios | goal | |" % len(long))
    print("|---|---|---|---|---|---|---|")
    print("| Whole sample yearbook, `--esporta tutto` | %s | %s | %.2f | %.2f | ≤ 2.5× | %s |"
          % (median_ms(long), median_ms(whole), ratio, pairs,
             "met" if ratio <= 2.5 else "missed"))
    print("| Peak memory | %.1f MiB | %.1f MiB | | | | |"
          % (max(long_peaks) / 1024, max(peaks) / 1024))
    print("| Bytes written | %.1f MB (annuario.csv) | | | | | |" % (long_size / 1e6))
    print()
    print("| One national table to /dev/null (3 runs) | time | rate | peak memory | long form: "
          "time | peak memory |")
    print("|---|---|---|---|---|---|")
    for mib, seconds, peak, long_seconds, long_peak in big:
        print("| %d MiB | %.1f ms | %.0f MiB/s | %.1f MiB | %.1f ms | %.1f MiB |"
              % (mib, seconds * 1000, mib / seconds, peak / 1024, long_seconds * 1000,
                 long_peak / 1024))
    if len(big) > 1:
        print()
        print("Peak memory at %d MiB less at %d MiB: %d KiB."
              % (big[-1][0], big[0][0], big[-1][2] - big[0][2]))


if __name__ == "__main__":
    main()
