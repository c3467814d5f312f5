// Hurrying the computer, whole program: a game of one person and three computer seats,
// played once as it comes and once with the computer's turns hurried (Space, or a tap on
// the dice, once a round: one hurry covers the three seats), on the same seed.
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

enum class Hurry { None, Keys };

// The person enters the first open combination each turn; after Next the three computer
// seats play. Hurried, the first of them gets a Space (even rounds) or a tap on the dice
// (odd rounds) well inside its turn (a computer turn at this speed lasts above 3 s).
std::string FourSeatGame(Hurry hurry) {
    std::string script = keys_test::ToMenu(9) +
                         "key down\nkey return\nwait 1500\n"
                         "key shift+tab\nkey return\nwait 800\nkey return\nwait 800\n"  // 4 seats
                         "key tab\n" + keys_test::KeyLines("Ann") + "key tab\n";
    for (const char* name : {"Bea", "Cal", "Dot"}) {
        // The name, then its seat's toggle: the computer.
        script += "key tab\n" + keys_test::KeyLines(name) + "key tab\nkey return\nwait 300\n";
    }
    script += "key tab\nkey tab\nkey return\nwait 2500\n";  // Back, Start
    for (int round = 0; round < 15; ++round) {
        script += "key space\nwait 2500\nkey space\nwait 3000\nkey down\nwait 200\nkey return\n"
                  "wait 500\nkey space\n";
        if (hurry == Hurry::Keys) {
            script += round % 2 == 0 ? "wait 200\nkey space\nwait 74800\n"
                                     : "wait 200\ntap 150 100\nwait 74800\n";
        } else {
            script += "wait 75000\n";
        }
    }
    return script + "key return\nwait 2000\n";
}

TEST(Hurry, SameScoresAndEachHurriedTurnEndsWithinAFractionOfASecond) {
    ProgramRun plain, hurried;
    plain.PlayAsOnTheHandheld();
    hurried.PlayAsOnTheHandheld();
    plain.script = FourSeatGame(Hurry::None);
    hurried.script = FourSeatGame(Hurry::Keys);
    ASSERT_TRUE(plain.Start());
    ASSERT_TRUE(hurried.Start());
    ASSERT_EQ(plain.exitStatus, 0) << plain.errorOutput;
    ASSERT_EQ(hurried.exitStatus, 0) << hurried.errorOutput;

    const std::vector<std::string> scores = plain.TraceEvents("score");
    EXPECT_EQ(scores.size(), 60u);
    EXPECT_EQ(hurried.TraceEvents("score"), scores);
    EXPECT_EQ(hurried.TraceEvents("select"), plain.TraceEvents("select"));
    EXPECT_TRUE(plain.TraceLines("hurry").empty());

    // Each hurry ran the three computer turns of its round: the person's next turn (or the
    // game's end) came less than 900 ms of program time after it.
    const std::vector<std::string> lines = hurried.TraceLines();
    int hurries = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(" hurry ") == std::string::npos) continue;
        ++hurries;
        int64_t end = -1;
        for (size_t j = i + 1; j < lines.size() && end < 0; ++j) {
            if (lines[j].ends_with(" turn 0") || lines[j].ends_with(" game over")) {
                end = TicksOf(lines[j]);
            }
        }
        ASSERT_GE(end, 0) << lines[i];
        EXPECT_LT(end - TicksOf(lines[i]), 900) << lines[i];
    }
    EXPECT_EQ(hurries, 15);
    // The hurry is the computer's only: the person's seat never is.
    for (const std::string& line : hurried.TraceEvents("hurry")) EXPECT_NE(line, "hurry 0");
}

}  // namespace
