#!/usr/bin/env bash
# Measures the program against its anchors, side by side in one run, and prints a Markdown
# report (the figures of bench/RESULTS.md) on standard output:
#   - on an 80x25 pseudo-terminal (bench/ptytime.c), the first complete title screen against
#     less's first page of a UTF-8 copy of the national table, and a page turn of the national
#     table against less's page down; the clock starts just before exec (or just before the
#     key is written) and a phase ends at the last output byte before a quiet spell of QUIET
#     ms, which is not counted; pairs interleaved (program, less, program, less, ...);
#   - printing a 50 MiB table to a file (bench/print_driver.cpp, the printing routine as the
#     program runs it) against cp of the same file, interleaved;
#   - the peak memory (maximum resident set from wait4) of the printing routine and of the
#     whole program printing a table of 5, 50 and 500 MiB;
#   - the system calls behind the figures: write(2) calls and bytes per screen update (strace).
# Every time is the median of its runs.
#
# Usage: bench/run.sh           quick: 21 pairs, 500 MiB figures once (a few minutes)
#        bench/run.sh --full    51 pairs, 500 MiB figures 3 times, and the older figures:
#                               FileReadLine against cp, CPU while waiting, bytes to the
#                               terminal against the changed cells, Google Benchmark
# Settings from the environment: BUILD (build/), PAIRS, PRINT_PAIRS, BIG_RUNS, QUIET (150),
# SKIP_500=1 (no 500 MiB table; it needs about 1.7 GB free under TMPDIR), PROGRAM and
# PRINT_DRIVER (another annuario or annuario_print_driver to measure, e.g. a trial build).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
FULL=0
if [[ ${1:-} == --full ]]; then FULL=1; fi
if ((FULL)); then
  PAIRS=${PAIRS:-51} PRINT_PAIRS=${PRINT_PAIRS:-51} BIG_RUNS=${BIG_RUNS:-3}
else
  PAIRS=${PAIRS:-21} PRINT_PAIRS=${PRINT_PAIRS:-21} BIG_RUNS=${BIG_RUNS:-1}
fi
QUIET=${QUIET:-150}

if [[ ! -f $BUILD/CMakeCache.txt ]]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
targets=(annuario annuario_print_driver annuario_ptytime)
if ((FULL)); then targets+=(annuario_bench annuario_read_driver annuario_screens); fi
cmake --build "$BUILD" -j 4 --target "${targets[@]}" >&2
BENCH=$BUILD/bench
PROGRAM=${PROGRAM:-$BUILD/annuario}
PRINT_DRIVER=${PRINT_DRIVER:-$BENCH/annuario_print_driver}
PTYTIME=$BENCH/annuario_ptytime

WORK=$(mktemp -d "${TMPDIR:-/tmp}/annuario-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
V=$WORK/values  # one file per figure, one line per run
mkdir -p "$V"

sizes=(5 50)
if [[ -z ${SKIP_500:-} ]]; then
  free_kib=$(df -Pk "$WORK" | awk 'NR == 2 { print $4 }')
  if ((free_kib < 1700 * 1024)); then
    echo "less than 1.7 GB free under $WORK: the 500 MiB table is left out" >&2
  else
    sizes+=(500)
  fi
fi

# The tables: 79-byte table lines with CR LF; the 500 MiB one is ten copies of the 50 MiB one.
echo "making the tables in $WORK" >&2
python3 "$ROOT/bench/measure.py" make "$WORK/T5" 5 --text "$WORK/TESTO"
python3 "$ROOT/bench/measure.py" make "$WORK/T50" 50
if [[ " ${sizes[*]} " == *" 500 "* ]]; then
  for _ in 1 2 3 4 5 6 7 8 9 10; do cat "$WORK/T50"; done >"$WORK/T500"
fi
iconv -f CP437 -t UTF-8 "$ROOT/data/N061" >"$WORK/N061.txt"  # less shows it as the program does

# A terminal as a user has it; nothing else from this shell's environment.
ENV=(env -i "PATH=/usr/bin:/bin" "TERM=xterm-256color" "LANG=C.UTF-8" "HOME=$WORK"
  "LESSHISTFILE=-")

# Appends the KEY=VALUE pairs of a ptytime line to $V/PREFIX.KEY.
keep() {
  local prefix=$1 pair
  shift
  for pair in $*; do echo "${pair#*=}" >>"$V/$prefix.${pair%%=*}"; done
}
# The median of the numbers in file $1.
median() {
  sort -g "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The distinct values in file $1, joined by "/".
distinct() { sort -n "$1" | uniq | paste -sd/; }
# The maximum of the numbers in file $1.
maximum() { sort -g "$1" | tail -1; }
# Seconds as milliseconds, KiB as MiB, and the ratio of two numbers, for the report.
ms() { awk -v s="$1" 'BEGIN { printf "%.2f", s * 1000 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# "met" when $1 <= $2, else "missed".
goal() { awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 <= b + 0) ? "met" : "missed" }'; }
# Appends to $V/$3 the ratios, run by run, of the values in $V/$1 to those in $V/$2.
pair_ratios() { paste "$V/$1" "$V/$2" | awk '{ printf "%.6f\n", $1 / $2 }' >"$V/$3"; }

# The program's session: the title, the main menu, a digit echoed, the national table's
# action menu, a digit echoed, the table's first page, the second page (the page turn), the
# middle view, the last page, the text page, the main menu again, and the end. less: its first
# page, two pages down, and the end.
PROGRAM_STEPS=(-x "PREMERE UN TASTO PER CONTINUARE" title= menu=' ' digit=1 action='\r' =1
  table='\r' turn=' ' turn2=' ' last=' ' text=' ' menu2=' ' =5 end='\r')
LESS_STEPS=(first= down=' ' down2=' ' end=q)

echo "first screen and page turns: $PAIRS pairs" >&2
for ((i = 0; i < PAIRS; ++i)); do
  keep ours $("${ENV[@]}" "$PTYTIME" -q "$QUIET" -C "$ROOT/data" "${PROGRAM_STEPS[@]}" -- \
    "$PROGRAM")
  keep less $("${ENV[@]}" "$PTYTIME" -q "$QUIET" -C "$WORK" "${LESS_STEPS[@]}" -- less N061.txt)
done
pair_ratios ours.title less.first title.ratio
pair_ratios ours.turn less.down turn.ratio
pair_ratios ours.turn2 less.down2 turn2.ratio
pair_ratios ours.table less.first table.ratio

# Runs `ptytime -r` on its arguments, after removing the output files and a sync, untimed.
plain() {
  rm -f "$WORK/P.OUT" "$WORK/C.OUT"
  sync
  "$PTYTIME" -r -- "$@"
}
# Times one printout of the SIZE MiB table and then one cp of the same file.
print_pair() {
  local size=$1
  keep "print$size" $(plain "$PRINT_DRIVER" "$WORK/T$size" "$WORK/TESTO" "$WORK/P.OUT")
  keep "cp$size" $(plain cp "$WORK/T$size" "$WORK/C.OUT")
}
echo "printing 50 MiB against cp: $PRINT_PAIRS pairs" >&2
for ((i = 0; i < PRINT_PAIRS; ++i)); do print_pair 50; done
pair_ratios print50.wall cp50.wall print50.ratio
for size in "${sizes[@]}"; do
  if [[ $size == 50 ]]; then continue; fi
  runs=$PRINT_PAIRS
  if [[ $size == 500 ]]; then runs=$BIG_RUNS; fi
  echo "printing $size MiB against cp: $runs pairs" >&2
  for ((i = 0; i < runs; ++i)); do print_pair "$size"; done
  pair_ratios "print$size.wall" "cp$size.wall" "print$size.ratio"
done
rm -f "$WORK/P.OUT" "$WORK/C.OUT"

# The whole program printing each table through the national scope's action 3, in a yearbook
# folder whose N061 is the big table; the phase ends with the table's first page shown.
mkdir "$WORK/yb"
ln -s "$ROOT"/data/* "$WORK/yb/"
for size in "${sizes[@]}"; do
  runs=3
  if [[ $size == 500 ]]; then runs=$BIG_RUNS; fi
  echo "the whole program printing $size MiB: $runs runs" >&2
  ln -sf "$WORK/T$size" "$WORK/yb/N061"
  for ((i = 0; i < runs; ++i)); do
    rm -f "$WORK/yb.prn"
    sync
    keep "session$size" $("${ENV[@]}" "ANNUARIO_PRINTER=$WORK/yb.prn" "$PTYTIME" -q "$QUIET" \
      -l 120 -C "$WORK/yb" -x "PREMERE UN TASTO PER CONTINUARE" title= =' ' =1 ='\r' =3 \
      -x "Riga 23" print='\r' -- "$PROGRAM")
  done
  # The printout: the end of line of the action menu's choice, then the table as it is.
  cmp -s <(tail -c +3 "$WORK/yb.prn" | head -c "$(stat -c %s "$WORK/T$size")") "$WORK/T$size" ||
    echo "warning: the $size MiB printout does not hold the table" >&2
  rm -f "$WORK/yb.prn"
done
rm -f "$WORK/T500"

# write(2) calls and bytes per screen update: the session under strace, the writes to the
# terminal counted between the reads of a key (from standard input, or from the terminal
# opened by name as less does). Prints one line "WRITES BYTES" per update (the first one up to
# the first key), then "opens N" with the files opened before the first key.
count_writes() {
  awk '
    BEGIN { tty[0] = 1 }
    { sub(/^[0-9]+ +/, "") }
    /^open(at)?\(.*"\/dev\/(pts\/[0-9]+|tty)"/ { tty[$NF] = 1 }
    /^open(at)?\(/ && !keys { opens++ }
    /^read\(/ && $NF + 0 > 0 {
      fd = substr($1, 6) + 0
      if (fd in tty) { print w, b; keys++; w = 0; b = 0; next }
    }
    /^write\(1,/ { w++; b += $NF }
    END { print w, b; print "opens", opens }' "$1"
}
echo "write(2) calls per update" >&2
"${ENV[@]}" "$PTYTIME" -q 300 -l 30 -C "$ROOT/data" "${PROGRAM_STEPS[@]}" -- \
  strace -f -o "$WORK/ours.strace" -e trace=read,write,openat,open "$PROGRAM" >/dev/null
"${ENV[@]}" "$PTYTIME" -q 300 -l 30 -C "$WORK" "${LESS_STEPS[@]}" -- \
  strace -f -o "$WORK/less.strace" -e trace=read,write,openat,open less N061.txt >/dev/null
# Our updates: title, menu, digit, action, digit, table, turn, turn2, ...; less: first, down,
# down2, ...
mapfile -t OW < <(count_writes "$WORK/ours.strace")
mapfile -t LW < <(count_writes "$WORK/less.strace")
# A line of count_writes as words.
writes() { echo "$1" | awk '{ printf "%d writes, %d B", $1, $2 }'; }

if ((FULL)); then
  echo "the older figures" >&2
  python3 "$ROOT/bench/measure.py" make "$WORK/L50" 50 --width 80
  for ((i = 0; i < PRINT_PAIRS; ++i)); do
    keep read $(plain "$BENCH/annuario_read_driver" "$WORK/L50")
    keep readcp $(plain cp "$WORK/L50" "$WORK/C.OUT")
  done
  rm -f "$WORK/L50" "$WORK/C.OUT"
  idle=$(python3 "$ROOT/bench/measure.py" idle --program "$PROGRAM" --data "$ROOT/data" \
    --seconds 3 | awk '{ for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] } }
      END { printf "%s s (%d ns) / %s s (%d ns)", v["title_cpu_s"], v["title_cpu_ns"],
        v["menu_cpu_s"], v["menu_cpu_ns"] }')
  # The bytes of the national view (from the title's key to the text page) against the
  # UTF-8 bytes of the screen cells that changed, from the console model.
  view_bytes=0
  for key in menu digit action table turn turn2 last text; do
    view_bytes=$((view_bytes + $(head -1 "$V/ours.${key}_bytes")))
  done
  view_bytes=$((view_bytes + $(head -1 "$V/ours.digit_bytes")))  # the second digit, as the first
  changed=$(cd "$ROOT/data" && "$BENCH/annuario_screens" " " 1 CR 1 CR " " " " " " " " |
    awk '/^after the first key/ { print $8 }')
  gbench=$("$BENCH/annuario_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null | awk '/_median/')
fi

# The report.
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
# A row of the terminal figures: label, our step, less's step, pair ratios, goal (or none).
row_pty() {
  local a b r
  a=$(median "$V/ours.$2")
  b=$(median "$V/less.$3")
  r=$(ratio "$a" "$b")
  echo "| $1 | $(ms "$a") ms | less $(ms "$b") ms | $r | $(median "$V/$4.ratio" | xargs printf %.2f) | ${5:+≤ $5×} | ${5:+$(goal "$r" "$5")} |"
}
# The row of the CPU of a whole session (user + system) against less's, with its goal.
row_cpu() {
  local a b r
  a=$(median "$V/ours.cpu")
  b=$(median "$V/less.cpu")
  r=$(ratio "$a" "$b")
  pair_ratios ours.cpu less.cpu cpu.ratio
  echo "| CPU of a whole session (user + system), against less's | $(ms "$a") ms | less $(ms "$b") ms | $r | $(median "$V/cpu.ratio" | xargs printf %.2f) | ≤ $1× | $(goal "$r" "$1") |"
}
# A row of the printing figures: size in MiB, goal (or none).
row_print() {
  local a b r
  a=$(median "$V/print$1.wall")
  b=$(median "$V/cp$1.wall")
  r=$(ratio "$a" "$b")
  echo "| Printing a $1 MiB table to a file ($(wc -l <"$V/print$1.wall") pairs) | $(ms "$a") ms | cp $(ms "$b") ms | $r | $(median "$V/print$1.ratio" | xargs printf %.2f) | ${2:+≤ $2×} | ${2:+$(goal "$r" "$2")} |"
}
# The first six columns of a row.
short() { cut -d'|' -f1-6 | sed 's/$/|/'; }
# The highest peak of the printing routine, and of the whole program, at SIZE MiB.
peak_print() { maximum "$V/print$1.rss_kib"; }
peak_session() { maximum "$V/session$1.rss_kib"; }
last=${sizes[-1]}
growth_print=$(($(peak_print "$last") - $(peak_print 5)))
growth_session=$(($(peak_session "$last") - $(peak_session 5)))
growth=$((growth_print > growth_session ? growth_print : growth_session))
mode=""
if ((FULL)); then mode=" --full"; fi

cat <<EOF
Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) cores ($cpu), load average
$(cut -d' ' -f1-3 /proc/loadavg) at the end, with \`bench/run.sh$mode\`; quiet spell $QUIET ms;
medians. Sizes in MiB (50 MiB = 52.4 MB).

| Figure | annuario | anchor | ratio of medians | median of pair ratios | goal | |
|---|---|---|---|---|---|---|
$(row_pty "First complete title screen, against less's first page ($PAIRS pairs)" title first title 0.75)
$(row_pty "Page turn (table page 1 to 2), against less's page down" turn down turn 0.7)
$(row_pty "Second page turn (page 2 to the middle view), against less's second page down" turn2 down2 turn2 0.7)
$(row_cpu 1.0)
$(row_print 50 4)
EOF
for size in "${sizes[@]}"; do
  echo "| Peak memory, printing routine, $size MiB table | $(mib "$(peak_print "$size")") MiB | cp $(mib "$(maximum "$V/cp$size.rss_kib")") MiB | | | ≤ 6 MiB | $(goal "$(peak_print "$size")" 6144) |"
done
for size in "${sizes[@]}"; do
  echo "| Peak memory, whole program printing a $size MiB table | $(mib "$(peak_session "$size")") MiB | | | | ≤ 6 MiB | $(goal "$(peak_session "$size")" 6144) |"
done
echo "| Peak memory at $last MiB less at 5 MiB (routine / whole program) | $growth_print / $growth_session KiB | | | | flat: ≤ 512 KiB | $(goal "$growth" 512) |"

cat <<EOF

Other figures of the same run:

| Figure | annuario | anchor | ratio of medians | median of pair ratios |
|---|---|---|---|---|
$(row_pty "Table's first page (Enter at the action menu), against less's first page with its start" table first table | short)
| Main menu after the title's key | $(ms "$(median "$V/ours.menu")") ms | | | |
| Echo of a digit at the main menu | $(ms "$(median "$V/ours.digit")") ms | | | |
| Action menu after Enter | $(ms "$(median "$V/ours.action")") ms | | | |
| Peak memory of a session | $(mib "$(maximum "$V/ours.rss_kib")") MiB | less $(mib "$(maximum "$V/less.rss_kib")") MiB | | |
EOF
for size in "${sizes[@]}"; do
  if [[ $size != 50 ]]; then row_print "$size" | short; fi
done
for size in "${sizes[@]}"; do
  echo "| Whole program, Enter at the action menu to the table's first page after printing $size MiB ($(wc -l <"$V/session$size.print") runs) | $(ms "$(median "$V/session$size.print")") ms | | | |"
done

cat <<EOF

Bytes on the terminal per update, as the timer read them (the same in every run unless several
are shown, separated by /; less's count includes the CR the terminal adds before each LF):

| Update | annuario | less |
|---|---|---|
| Start to the first complete screen | $(distinct "$V/ours.title_bytes") | $(distinct "$V/less.first_bytes") |
| Main menu, digit, action menu | $(distinct "$V/ours.menu_bytes"), $(distinct "$V/ours.digit_bytes"), $(distinct "$V/ours.action_bytes") | |
| Table's first page | $(distinct "$V/ours.table_bytes") | |
| Page turn / page down | $(distinct "$V/ours.turn_bytes") | $(distinct "$V/less.down_bytes") |
| Second page turn / page down | $(distinct "$V/ours.turn2_bytes") | $(distinct "$V/less.down2_bytes") |
| Last page, text page, main menu | $(distinct "$V/ours.last_bytes"), $(distinct "$V/ours.text_bytes"), $(distinct "$V/ours.menu2_bytes") | |

write(2) calls to the terminal per screen update (strace, one session each):

| Update | annuario | less |
|---|---|---|
| Start to the first complete screen | $(writes "${OW[0]}") | $(writes "${LW[0]}") |
| Main menu | $(writes "${OW[1]}") | |
| Echo of a digit | $(writes "${OW[2]}") | |
| Action menu | $(writes "${OW[3]}") | |
| Table's first page | $(writes "${OW[5]}") | |
| Page turn / page down | $(writes "${OW[6]}") | $(writes "${LW[1]}") |
| Second page turn / page down | $(writes "${OW[7]}") | $(writes "${LW[2]}") |
| Files opened before the first key (open, openat) | ${OW[-1]#opens } | ${LW[-1]#opens } |
EOF

if ((FULL)); then
  a=$(median "$V/read.wall")
  b=$(median "$V/readcp.wall")
  cat <<EOF

The older figures (--full):

| Figure | annuario | anchor | ratio | goal | |
|---|---|---|---|---|---|
| FileReadLine, 50 MiB of 80-byte lines ($PRINT_PAIRS pairs) | $(ms "$a") ms | cp $(ms "$b") ms | $(ratio "$a" "$b") | ≤ 3× | $(goal "$(ratio "$a" "$b")" 3) |
| FileReadLine peak memory | $(mib "$(maximum "$V/read.rss_kib")") MiB | cp $(mib "$(maximum "$V/readcp.rss_kib")") MiB | | < 8 MiB | $(goal "$(maximum "$V/read.rss_kib")" 8191) |
| CPU over 3 s waiting at the title / at the main menu | $idle | | | 0 | |
| Bytes to the terminal, national view | $view_bytes B | changed cells $changed B | $(ratio "$view_bytes" "$changed") | ≤ 1.2× | $(goal "$(ratio "$view_bytes" "$changed")" 1.2) |

Google Benchmark (bench/annuario_bench, medians of 5 repetitions):

\`\`\`
$gbench
\`\`\`
EOF
fi
