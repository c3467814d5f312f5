#!/usr/bin/env bash
# Fuzzes every reader of outside bytes: builds the libFuzzer harnesses (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer), makes their seed corpora with the
# data builder, runs them side by side for SECONDS each and prints the executions and
# faults of each harness. Exit status 1 when any harness found a fault.
#
#   scripts/fuzz.sh SECONDS [AT_ONCE] [HARNESS...]
#
# AT_ONCE harnesses run at the same time (default: all). The corpora grow across runs
# in build-fuzz/fuzz/corpus; a fault's input is kept in build-fuzz/fuzz/faults/NAME and
# its report in build-fuzz/fuzz/logs/NAME.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [AT_ONCE] [HARNESS...]}
shift
at_once=${1:-0}
[ $# -gt 0 ] && shift
bash scripts/install-deps.sh

build=build-fuzz
jobs=$(nproc)
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLOMAR_FUZZ=ON -DQUILLOMAR_TESTS=OFF -DQUILLOMAR_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzzers quillomar-builder >/dev/null

work="$build/fuzz"
rm -rf "$work/seeds" "$work/data" "$work/faults" "$work/logs"
mkdir -p "$work/corpus" "$work/faults" "$work/logs"
"$build/tools/quillomar-builder" --assets assets --out "$work/data" --fuzz-seeds "$work/seeds" >/dev/null

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for h in "$build"/tests/fuzz/*_fuzzer; do harnesses+=("$(basename "$h" _fuzzer)"); done
fi
[ "$at_once" -gt 0 ] 2>/dev/null || at_once=${#harnesses[@]}

run_one() {
  local name=$1
  mkdir -p "$work/corpus/$name" "$work/faults/$name"
  # -timeout: one input taking this long is a fault (a hang); the sanitizers' own
  # reports end the run at the first fault, whose input lands in faults/NAME.
  "$build/tests/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/faults/$name/" \
    "$work/corpus/$name" "$work/seeds/$name" >"$work/logs/$name.log" 2>&1 || true
}

running=0
for name in "${harnesses[@]}"; do
  if [ ! -x "$build/tests/fuzz/${name}_fuzzer" ]; then
    echo "no harness $name" >&2
    exit 2
  fi
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$at_once" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

faults_total=0
printf '%-14s %12s %7s\n' harness execs faults
for name in "${harnesses[@]}"; do
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/logs/$name.log" | grep -o '[0-9]*$' | tail -1)
  faults=$(find "$work/faults/$name" -type f | wc -l)
  faults_total=$((faults_total + faults))
  printf '%-14s %12s %7s\n' "$name" "${execs:-?}" "$faults"
  if [ "$faults" -gt 0 ]; then
    grep -m1 -E 'ERROR|SUMMARY|deadly signal' "$work/logs/$name.log" | sed "s/^/  $name: /" >&2 || true
  fi
done
[ "$faults_total" -eq 0 ]
