#!/usr/bin/env bash
# Builds the libFuzzer targets (the file reader, the numeric answer with the number/text
# conversions, and the reading of keys from a terminal's bytes) into build-fuzz/ with clang and AddressSanitizer, UndefinedBehaviorSanitizer and
# leak detection, then runs each for FUZZ_SECONDS seconds (60 unless set) on a scratch copy of
# its corpus in fuzz/corpus/, so that new corpus entries never land in the repository. Prints
# each target's runs and time; exits non-zero on a crash, a leak, a time-out or any sanitizer
# report, after showing the log's end and the failing input in hexadecimal.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-60}
build=$root/build-fuzz
cxx=${FUZZ_CXX:-clang++}
targets=(file_reader ask_number key_input)

flags=(-std=c++20 -g -O1 -Wall -Wextra
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
  -I"$root/src" -I"$root/tests")
declare -A sources=(
  [file_reader]="src/console/files.cpp src/console/console.cpp src/console/screen.cpp src/console/number.cpp src/console/trap.cpp src/console/messages.cpp src/host/files.cpp src/host/files_posix.cpp src/host/file_system_posix.cpp"
  [ask_number]="src/console/console.cpp src/console/screen.cpp src/console/number.cpp src/console/trap.cpp"
  [key_input]="src/terminal/keys.cpp src/console/cp437.cpp"
)

mkdir -p "$build"
pids=()
for target in "${targets[@]}"; do
  # shellcheck disable=SC2086  # the source list is meant to split
  "$cxx" "${flags[@]}" "fuzz/${target}_fuzzer.cpp" ${sources[$target]} \
    -o "$build/${target}_fuzzer" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

# Scratch space: memory when there is some, since the file reader writes a file per input.
base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work=$(mktemp -d "$base/annuario-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
summary=()
for target in "${targets[@]}"; do
  dir=$work/$target
  mkdir -p "$dir/corpus" "$dir/tmp"
  cp -R "fuzz/corpus/$target/." "$dir/corpus/"
  log=$dir/log
  status=0
  # Every path absolute: the file reader target changes its current directory at start.
  (cd "$dir" && TMPDIR="$dir/tmp" "$build/${target}_fuzzer" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 -print_final_stats=1 \
    -artifact_prefix="$dir/" "$dir/corpus") >"$log" 2>&1 || status=$?
  done_line=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1 || true)
  if [ "$status" -ne 0 ] || [ -z "$done_line" ] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
    failed=1
    echo "== $target: FAILED (exit status $status)"
    tail -n 60 "$log"
    for artifact in "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*; do
      [ -e "$artifact" ] || continue
      echo "-- input $(basename "$artifact"), $(wc -c <"$artifact") bytes:"
      od -An -tx1 -v "$artifact"
    done
    summary+=("$target: FAILED${done_line:+, $done_line}")
  else
    summary+=("$target: $done_line")
  fi
done

echo "== fuzzing, $seconds s per target"
printf '%s\n' "${summary[@]}"
exit "$failed"
