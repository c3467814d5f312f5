#!/usr/bin/env bash
# The rules engine against the first version's rules: 10,000,000 random lines and
# every throw of five dice against every sheet of the table (a few minutes; not part
# of the test run). Usage: scripts/rules-check.sh [build dir] [quillomar-rules-check options]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
cmake --build "$build" -j"$(nproc)" --target quillomar-rules-check >/dev/null
exec "$build/tools/quillomar-rules-check" --random 10000000 --every-throw "$@"
