#!/usr/bin/env bash
# The tap soak: random taps (quick and slow, still and moving, two in a row) on the
# usable buttons of every button form and the game table, each of which must select its
# button exactly once. Not part of the default test run.
#   scripts/soak-taps.sh [BUILD_DIR] [TAPS] [SEED]
set -euo pipefail
build=${1:-build}
QUILLOMAR_SOAK_TAPS=${2:-20000} QUILLOMAR_SOAK_SEED=${3:-20261218} SDL_VIDEODRIVER=dummy \
  SDL_AUDIODRIVER=dummy "$build/tests/test_game" --gtest_filter='TapSoak.*'
