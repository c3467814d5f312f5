// Help at the table, whole program: the table's tips from its "?" and F1, and the guide
// of a new player's first game, shown once, each note passed over by the next key or tap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/scripts.h"
#include "support/program_run.h"

namespace {

TEST(TableHelp, QuestionMarkAndF1OpenTheTablesTips) {
    ProgramRun run;
    run.script = keys_test::ToMenu(3) + keys_test::SetupOnePerson("Zed") +
                 "key f1\nwait 1000\nkey escape\nwait 800\n"
                 "tap 172 311\nwait 1000\ntap 46 306\nwait 800\n";
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("tips"), (std::vector<std::string>{"tips 1050 72", "tips 1050 72"}));
}

// A turn by keys: Roll (the dice land by themselves), keep die 1, Roll, the first open
// row, Next.
const std::string Turn =
    "key space\nwait 2500\nkey 1\nwait 600\nkey space\nwait 2500\nkey down\nwait 200\n"
    "key return\nwait 500\nkey space\nwait 800\n";

TEST(TableHelp, FirstGameGuideOnceAndPassedOver) {
    const std::string script =
        keys_test::ToMenu(3) + keys_test::SetupOnePerson("Zed") + Turn + Turn;
    ProgramRun first, seen;
    first.script = script;
    ASSERT_TRUE(first.Start());
    ASSERT_EQ(first.exitStatus, 0) << first.errorOutput;
    EXPECT_EQ(first.TraceEvents("guide"),
              (std::vector<std::string>{"guide 1", "guide 2", "guide 4"}));
    const std::string settings = first.File("settings");
    ASSERT_EQ(settings.size(), 8u);
    EXPECT_EQ(settings[6], 7) << "all three notes kept as seen";

    // The same keys with the guide already seen: the notes took no key from the game.
    seen.userFiles = {{"settings", settings}};
    seen.script = script;
    ASSERT_TRUE(seen.Start());
    EXPECT_TRUE(seen.TraceEvents("guide").empty());
    EXPECT_EQ(first.TraceEvents("score"), seen.TraceEvents("score"));
    EXPECT_EQ(first.TraceEvents("select"), seen.TraceEvents("select"));
    EXPECT_EQ(seen.TraceEvents("score").size(), 2u);
}

}  // namespace

namespace {

// The statistics' "?" and F1 give their own tips, not the hall of fame's.
TEST(ScreenHelp, StatisticsHaveTipsOfTheirOwn) {
    ProgramRun run;
    run.script = keys_test::ToMenu(3) + "tap 120 174\nwait 1500\ntap 194 292\nwait 1500\n"
                 "tap 229 11\nwait 1000\ntap 46 306\nwait 800\nkey f1\nwait 1000\n";
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("tips"), (std::vector<std::string>{"tips 1900 73", "tips 1900 73"}));
}

}  // namespace
