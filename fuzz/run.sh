#!/usr/bin/env bash
# Builds the libFuzzer targets (the file reader, the numeric answer with the number/text
# conversions, and the reading of keys from a terminal's bytes: fuzz/NAME_fuzzer.cpp, built by
# fuzz/CMakeLists.txt from the program's own libraries) into build-fuzz/ with clang and
# AddressSanitizer, UndefinedBehaviorSanitizer and leak detection, then runs each for
# FUZZ_SECONDS seconds (60 unless set) on a scratch copy of its corpus in fuzz/corpus/, so that
# new corpus entries never land in the repository. Prints each target's runs and time; exits
# non-zero on a crash, a leak, a time-out or any sanitizer report, after showing the log's end
# and the failing input in hexadecimal. FUZZ_CXX names another clang++, JOBS the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-60}
build=$root/build-fuzz
cxx=${FUZZ_CXX:-clang++}
targets=()
for source in fuzz/*_fuzzer.cpp; do
  name=$(basename "$source" .cpp)
  targets+=("${name%_fuzzer}")
done

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-g -O1" -DANNUARIO_SANITIZE=ON -DANNUARIO_FUZZERS=ON \
  -DBUILD_TESTING=OFF -DANNUARIO_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc 2>/dev/null || echo 2)}" \
  --target "${targets[@]/%/_fuzzer}"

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
  (cd "$dir" && TMPDIR="$dir/tmp" "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" \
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
