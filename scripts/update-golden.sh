#!/bin/bash
# Writes the reference pictures of the screens (tests/golden/reference/) from the built
# game: run it after a look changed on purpose, look at the pictures, commit them.
#   scripts/update-golden.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j6 --target test_golden
QUILLOMAR_GOLDEN_UPDATE=1 ctest --test-dir "$build" -R '^Screens/Golden\.' --output-on-failure
git status --short tests/golden/reference
