#!/usr/bin/env bash
# The menu music recorded through a sound server of its own for a minute while a busy
# loop runs on every core: prints the longest gap and the largest step of the recording,
# and of the game's own output (its tap), so that the server's gaps can be told from
# ours. Judges nothing: how a loaded machine schedules the audio is not a test's verdict.
#   scripts/sound-under-load.sh [build folder]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/tests/test_audio_pulse" ] || { echo "no $build/tests/test_audio_pulse: build first" >&2; exit 2; }
QUILLOMAR_SOUND_UNDER_LOAD=1 "$build/tests/test_audio_pulse" \
  --gtest_filter='RecordedMenuUnderLoad.*' --gtest_brief=1 | grep -E '^under load|SKIPPED|FAILED|skip' || true
