#!/usr/bin/env bash
# Builds the thread-sanitizer configuration and runs the driver and audio tests in it:
# the wakelet's polling thread, the sound streamer and the mixer's audio thread.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# The plain build's strategy table, when there is one, instead of working it out again.
table=()
[ -f build/data/strategy ] && table=(-DQUILLOMAR_STRATEGY_TABLE="$PWD/build/data/strategy")
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DQUILLOMAR_TSAN=ON -DQUILLOMAR_BENCH=OFF "${table[@]}" >/dev/null
cmake --build build-tsan -j"$jobs" --target test_driver test_audio
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
# As ctest runs them: dummy drivers, a home of their own, nothing of the caller's session.
clean="sh tests/support/clean_environment.sh build-tsan/test-output/home"
$clean build-tsan/tests/test_driver
# The whole-program runs are left to the other configurations: here the threads of
# our own code are the subject.
$clean build-tsan/tests/test_audio --gtest_filter='-ProgramSound.*'
