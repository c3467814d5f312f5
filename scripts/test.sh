#!/usr/bin/env bash
# Installs what is missing, builds the plain and the sanitizer configuration and
# runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600
# The Debian package from the same build: no second build of the game.
bash scripts/package.sh build

# The sanitizer build takes the plain build's strategy table instead of working it out.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLOMAR_SANITIZE=ON -DQUILLOMAR_BENCH=OFF \
  -DQUILLOMAR_STRATEGY_TABLE="$PWD/build/data/strategy" >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 900
bash scripts/tsan.sh
# A short pass of every fuzz harness, side by side.
bash scripts/fuzz.sh 20
