// The desktop pace, whole program: a person's dice land by themselves unless the player
// stops them by hand, and the computer can play without its animations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "keys/scripts.h"
#include "support/program_run.h"

namespace {

int64_t TicksOf(const std::string& line) {
    return std::atoll(line.c_str());
}

// The first landing after the first Roll, in program time; -1 when none.
int64_t LandingAfterRoll(const ProgramRun& run) {
    int64_t roll = -1;
    for (const std::string& line : run.TraceLines()) {
        if (roll < 0 && line.ends_with(" select 1006")) roll = TicksOf(line);
        if (roll >= 0 && line.ends_with(" landed 0")) return TicksOf(line) - roll;
    }
    return -1;
}

TEST(Pace, DiceLandByThemselvesUnlessStoppedByHand) {
    const std::string toTable = keys_test::ToMenu(3) + keys_test::SetupOnePerson("Zed");
    ProgramRun byThemselves, byHand, stopped;
    byThemselves.script = toTable + "key space\nwait 10000\n";
    byHand.StopDiceByHand();
    byHand.script = toTable + "key space\nwait 10000\n";
    // Stop ends the spin at once either way.
    stopped.script = toTable + "key space\nwait 100\nkey space\nwait 3000\n";
    for (ProgramRun* run : {&byThemselves, &byHand, &stopped}) {
        ASSERT_TRUE(run->Start());
        ASSERT_EQ(run->exitStatus, 0) << run->errorOutput;
    }
    const int64_t landed = LandingAfterRoll(byThemselves);
    EXPECT_GT(landed, 0);
    EXPECT_LT(landed, 1500) << "a short spin";
    EXPECT_EQ(LandingAfterRoll(byHand), -1) << "spun on until Stop";
    EXPECT_EQ(stopped.TraceEvents("select"),
              (std::vector<std::string>{"select 1402", "select 1204", "select 1201",
                                        "select 1006", "select 1007"}));
    EXPECT_LT(LandingAfterRoll(stopped), landed);
}

TEST(Pace, ComputerAtOnceHasTheAnimatedGamesScores) {
    auto game = [](ProgramRun& run, bool atOnce) {
        std::string script = keys_test::ToMenu(4) + keys_test::SetupPersonAndComputer("Ann", "Bot");
        for (int turn = 0; turn < 3; ++turn) script += keys_test::PlainTurn() + "wait 25000\n";
        run.script = script;
        run.PlayAsOnTheHandheld();
        if (atOnce) run.userFiles[0].second[5] = 1;
    };
    ProgramRun animated, atOnce;
    game(animated, false);
    game(atOnce, true);
    ASSERT_TRUE(animated.Start());
    ASSERT_TRUE(atOnce.Start());
    ASSERT_EQ(atOnce.exitStatus, 0) << atOnce.errorOutput;
    EXPECT_EQ(atOnce.TraceEvents("score"), animated.TraceEvents("score"));
    EXPECT_EQ(atOnce.TraceEvents("score").size(), 6u);
    EXPECT_TRUE(animated.TraceLines("hurry").empty());
    // Each computer turn ran without a wait: over within a fraction of a second.
    const std::vector<std::string> lines = atOnce.TraceLines();
    int turns = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].ends_with(" turn 1")) continue;
        ++turns;
        for (size_t j = i + 1; j < lines.size(); ++j) {
            if (lines[j].ends_with(" turn 0") || lines[j].ends_with(" stop")) {
                EXPECT_LT(TicksOf(lines[j]) - TicksOf(lines[i]), 300) << lines[i];
                break;
            }
        }
    }
    EXPECT_EQ(turns, 3);
}

}  // namespace
