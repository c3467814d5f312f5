#!/usr/bin/env bash
# Installs what is missing, builds the game, its data and its driver (not the tests or
# the benchmarks), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The program's target depends on the data and the driver: nothing else is built.
cmake --build build -j"$(nproc)" --target quillomar
exec ./build/quillomar "$@"
