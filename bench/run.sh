#!/usr/bin/env bash
# Measures the program against its anchors, each in the same run, and prints a Markdown report
# (the figures of bench/RESULTS.md) on standard output:
#   - FileReadLine over a 50 MiB file, against cp of the same file;
#   - the printing routine on a table of 5, 50 and 500 MiB to a file printer, against cp;
#   - the time to the first complete title screen on an 80x25 pseudo-terminal, against less
#     showing its first screen;
#   - the CPU time used while waiting at the title screen and at the main menu;
#   - the bytes written to the terminal for a whole national view, against the bytes of the
#     screen cells that changed;
#   - the peak memory of a whole session, against less on the same files;
#   - the Google Benchmark program bench/annuario_bench.
# Every figure is the median of RUNS runs (5 unless set), except the 500 MiB printout (once)
# and the CPU and memory of one session. Set SKIP_500=1 to leave the 500 MiB case out.
#
# Usage: bench/run.sh            (builds the targets it needs in build/, or in $BUILD)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
RUNS=${RUNS:-5}
MEASURE=(python3 "$ROOT/bench/measure.py")

if [[ ! -f $BUILD/CMakeCache.txt ]]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$BUILD" -j "$(nproc)" --target annuario annuario_bench annuario_print_driver \
  annuario_read_driver annuario_screens >&2
PROGRAM=$BUILD/annuario
BENCH=$BUILD/bench

WORK=$(mktemp -d "${TMPDIR:-/tmp}/annuario-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
US=$'\x1f'  # separates the words of a command handed to measure.py

# The files, with upper-case names as the program looks them up.
echo "making the files in $WORK" >&2
"${MEASURE[@]}" make "$WORK/T5" 5 --text "$WORK/TESTO"
"${MEASURE[@]}" make "$WORK/T50" 50
"${MEASURE[@]}" make "$WORK/L50" 50 --width 80
if [[ -z ${SKIP_500:-} ]]; then "${MEASURE[@]}" make "$WORK/T500" 500; fi
iconv -f CP437 -t UTF-8 "$ROOT/data/N061" >"$WORK/N061.txt"  # less shows it as the program does

declare -A R
# Stores the KEY=VALUE pairs of a measure.py line under PREFIX.KEY.
keep() {
  local prefix=$1 pair
  shift
  for pair in "$@"; do R[$prefix.${pair%%=*}]=${pair#*=}; done
}
# "met" when $1 <= $2, else "missed".
goal() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 <= b + 0) ? "met" : "missed" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }

echo "FileReadLine against cp" >&2
keep read $("${MEASURE[@]}" compare --runs "$RUNS" \
  --subject "$BENCH/annuario_read_driver${US}$WORK/L50" \
  --anchor "cp${US}$WORK/L50${US}$WORK/C.OUT" --fresh "$WORK/C.OUT")

sizes=(5 50)
if [[ -z ${SKIP_500:-} ]]; then sizes+=(500); fi
for size in "${sizes[@]}"; do
  runs=$RUNS
  if [[ $size == 500 ]]; then runs=1; fi
  echo "printing $size MiB against cp" >&2
  keep "print$size" $("${MEASURE[@]}" compare --runs "$runs" \
    --subject "$BENCH/annuario_print_driver${US}$WORK/T$size${US}$WORK/TESTO${US}$WORK/P.OUT" \
    --anchor "cp${US}$WORK/T$size${US}$WORK/C.OUT" --fresh "$WORK/P.OUT${US}$WORK/C.OUT")
done

echo "time to the title screen against less" >&2
keep title $("${MEASURE[@]}" first-screen --program "$PROGRAM" --data "$ROOT/data" \
  --less-file "$WORK/N061.txt" --runs "$((RUNS * 3))")

echo "CPU while waiting" >&2
keep idle $("${MEASURE[@]}" idle --program "$PROGRAM" --data "$ROOT/data" --seconds 3)

# A national view: the title's key, 1 Enter at the main menu, 1 Enter at the table-action
# menu, then a key at each of the first page, second page, middle view and last page; the
# count ends with the text page drawn.
VIEW=(" " 1 CR 1 CR " " " " " " " ")
echo "bytes written for a national view" >&2
keep bytes $("${MEASURE[@]}" bytes --program "$PROGRAM" --data "$ROOT/data" "${VIEW[@]}")
anchor=$(cd "$ROOT/data" && "$BENCH/annuario_screens" "${VIEW[@]}" | awk '/^after the first key/ { print $8 }')
R[bytes.anchor]=$anchor

echo "peak memory of a session against less" >&2
# The view above, its text page's key, then the national table printed and viewed; "5 Enter"
# at the main menu ends the session.
keep session $("${MEASURE[@]}" session --program "$PROGRAM" --data "$ROOT/data" \
  --printer "$WORK/SESSION.PRN" --less-file N061 --less-file NT061 \
  "${VIEW[@]}" " " 1 CR 3 CR " " " " " " " " " ")

echo "Google Benchmark" >&2
gbench=$("$BENCH/annuario_bench" --benchmark_repetitions="$RUNS" \
  --benchmark_report_aggregates_only=true 2>/dev/null | awk '/_median/')

# The report.
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
bytes_ratio=$(awk -v a="${R[bytes.bytes]}" -v b="$anchor" 'BEGIN { printf "%.2f", a / b }')
cat <<EOF
Measured $(date) on $(nproc) cores ($cpu), load average $(cut -d' ' -f1-3 /proc/loadavg),
with \`bench/run.sh\` (median of $RUNS runs unless noted).

| Measure | annuario | anchor | ratio | goal | |
|---|---|---|---|---|---|
| FileReadLine, 50 MiB of 80-byte lines | $(ms "${R[read.subject_s]}") ms | cp $(ms "${R[read.anchor_s]}") ms | ${R[read.ratio]} | ≤ 3× | $(goal "${R[read.ratio]}" 3) |
| FileReadLine peak memory | $(mib "${R[read.subject_rss_kib]}") MiB | cp $(mib "${R[read.anchor_rss_kib]}") MiB | | < 8 MiB | $(goal "${R[read.subject_rss_kib]}" 8191) |
EOF
for size in "${sizes[@]}"; do
  note=""
  if [[ $size == 500 ]]; then note=" (once)"; fi
  cat <<EOF
| Printing $size MiB$note | $(ms "${R[print$size.subject_s]}") ms | cp $(ms "${R[print$size.anchor_s]}") ms | ${R[print$size.ratio]} | ≤ 2× | $(goal "${R[print$size.ratio]}" 2) |
| Printing $size MiB peak memory | $(mib "${R[print$size.subject_rss_kib]}") MiB | cp $(mib "${R[print$size.anchor_rss_kib]}") MiB | | ≤ 6 MiB | $(goal "${R[print$size.subject_rss_kib]}" 6144) |
EOF
done
cat <<EOF
| Start to complete title screen ($((RUNS * 3)) runs) | $(ms "${R[title.title_s]}") ms | less $(ms "${R[title.less_s]}") ms | ${R[title.ratio]} | ≤ 1.2× | $(goal "${R[title.ratio]}" 1.2) |
| CPU over 3 s at the title screen | ${R[idle.title_cpu_s]} s (${R[idle.title_cpu_ns]} ns) | | | 0.00 s | $(goal "${R[idle.title_cpu_s]}" 0) |
| CPU over 3 s at the main menu prompt | ${R[idle.menu_cpu_s]} s (${R[idle.menu_cpu_ns]} ns) | | | 0.00 s | $(goal "${R[idle.menu_cpu_s]}" 0) |
| Bytes to the terminal, national view | ${R[bytes.bytes]} B | changed cells $anchor B | $bytes_ratio | ≤ 1.2× | $(goal "$bytes_ratio" 1.2) |
| Peak memory of a session (once) | $(mib "${R[session.session_rss_kib]}") MiB | less $(mib "${R[session.less_rss_kib]}") MiB | ${R[session.ratio]} | | |

Bytes per key of the national view: ${R[bytes.per_key]}.

Google Benchmark (bench/annuario_bench, medians of $RUNS repetitions):

\`\`\`
$gbench
\`\`\`
EOF
