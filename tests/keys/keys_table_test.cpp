// Keyboard play at the game table, whole program: a whole game by keys alone, the table's
// keys in every phase of a turn, and the keys the computer's turns ignore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "keys/ring.h"
#include "keys/scripts.h"
#include "persist/prefs.h"
#include "support/program_run.h"

namespace {

using keys_test::PlainTurn;

int64_t TicksOf(const std::string& line) {
    return std::atoll(line.c_str());
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
}

// The score lines without their ticks: "score <seat> <combination> <score>".
std::vector<std::string> Scores(const ProgramRun& run) {
    return run.TraceEvents("score");
}

// A computer turn lasts up to 18 s at the default speed.
constexpr const char* ComputerTurnWait = "wait 25000\n";

std::string WholeGameByKeys() {
    std::string script = keys_test::ToMenu(1) + "shot menu.png\n" +
                         keys_test::SetupPersonAndComputer("Ann", "Bot");
    for (int turn = 0; turn < 15; ++turn) {
        script += "key space\nwait 2500\nkey space\nwait 3000\n";
        if (turn == 2) script += "key right\nwait 800\nshot other.png\nkey left\nwait 800\n";
        script += "key down\nwait 200\nkey return\nwait 500\n";
        if (turn == 1) {
            // Undo, then the second open combination instead.
            script += "key u\nwait 500\nkey down\nkey down\nwait 200\nkey return\nwait 500\n";
        }
        script += "key space\n";
        script += ComputerTurnWait;
    }
    // The results wait for a key; the hall of fame follows.
    return script + "key return\nwait 2000\nshot hall.png\n";
}

TEST(TableKeys, AWholeGameByKeysAlone) {
    ProgramRun run;
    run.PlayAsOnTheHandheld();
    run.script = WholeGameByKeys();
    // After the intro's wait, every action of the script is a key.
    std::istringstream lines(run.script);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string verb = line.substr(0, line.find(' '));
        EXPECT_TRUE(verb == "key" || verb == "wait" || verb == "shot" || verb == "seed") << line;
    }
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;

    const std::vector<std::string> selects = run.TraceEvents("select");
    // New game, the second seat made the computer's, Start.
    ASSERT_GE(selects.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(selects.begin(), selects.begin() + 3),
              (std::vector<std::string>{"select 1402", "select 1208", "select 1201"}));
    EXPECT_EQ(Count(selects, "select 1009"), 1);  // Undo, once
    EXPECT_EQ(Count(selects, "select 1025"), 1);  // the other seat's sheet
    EXPECT_EQ(Count(selects, "select 1026"), 1);  // and back

    // Each seat filled its fifteen combinations; the undone one was entered again later.
    std::map<int, std::set<int>> entered;
    int lines16 = 0;
    for (const std::string& score : Scores(run)) {
        std::istringstream in(score);
        std::string word;
        int seat = 0, combination = 0;
        in >> word >> seat >> combination;
        entered[seat].insert(combination);
        ++lines16;
    }
    EXPECT_EQ(entered[0].size(), 15u);
    EXPECT_EQ(entered[1].size(), 15u);
    EXPECT_EQ(lines16, 31);  // 30 and the one undone

    // Every score follows the select of its combination.
    const std::vector<std::string> all = run.TraceLines();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].find(" score ") == std::string::npos) continue;
        std::istringstream in(all[i]);
        std::string ticks, word, seat, combination;
        in >> ticks >> word >> seat >> combination;
        bool selected = false;
        for (size_t j = i; j-- > 0 && !selected;) {
            if (all[j].find(" select ") != std::string::npos) {
                selected = all[j].substr(all[j].find(" select ") + 8) == combination;
                break;
            }
        }
        EXPECT_TRUE(selected) << all[i];
    }

    const std::vector<std::string> events = run.TraceEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "game over"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "form 1300 enter"), events.end());
}

// One person alone: every key of the table in the phase it belongs to, and in the phases
// where it has nothing to press.
TEST(TableKeys, EachKeyInEachPhase) {
    ProgramRun run;
    run.PlayAsOnTheHandheld();
    run.script = keys_test::ToMenu(3) + keys_test::SetupOnePerson("Zed") +
                 // Before the first roll: the dice all go, nothing to enter or undo.
                 "key 1\nkey down\nkey u\nkey backspace\nkey return\nwait 300\n"
                 // Rolling: no die to keep, nothing to enter; Return stops.
                 "wait 2000\nkey 2\nkey down\nkey return\nwait 3000\n"
                 // Landed: keep dice 1 and 2 (each slides), throw the others again.
                 "key 1\nwait 600\nkey 2\nwait 600\nkey space\nwait 2000\nkey space\nwait 3000\n"
                 // Landed again: the highlight from the bottom up; Return enters Chance.
                 "key up\nkey up\nwait 200\nshot highlight.png\nkey return\nwait 500\n"
                 // Entered: U undoes (the ring stays on Chance); Down and Return enter
                 // General; Backspace undoes that.
                 "key u\nwait 500\nkey down\nkey return\nwait 500\nkey backspace\nwait 500\n"
                 "key down\nkey return\nwait 500\n"
                 // The sheet arrows; Next; then M for the menu.
                 "key right\nwait 500\nkey left\nwait 500\nkey space\nwait 500\nkey m\nwait 1500\n";
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;

    std::vector<std::string> selects = run.TraceEvents("select");
    // Drop the way to the table (New game, Fewer, Start).
    ASSERT_GE(selects.size(), 3u);
    selects.erase(selects.begin(), selects.begin() + 3);
    EXPECT_EQ(selects, (std::vector<std::string>{
                           "select 1006",  // Return before the first roll: Roll
                           "select 1007",  // Return while rolling: Stop
                           "select 1006",  // Space: Roll again
                           "select 1007",  // Space: Stop
                           "select 1023",  // Up, Up from nothing: General, then Chance
                           "select 1009",  // U: the ring back on Chance
                           "select 1024",  // Down from Chance: General
                           "select 1009",  // Backspace: the ring back on General
                           "select 1010",  // Down from General: round to Ones
                           "select 1025",  // Right
                           "select 1026",  // Left
                           "select 1008",  // Space: Next
                       }));
    const std::vector<std::string> scores = Scores(run);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[0].rfind("score 0 1023 ", 0), 0u);
    EXPECT_EQ(scores[1].rfind("score 0 1024 ", 0), 0u);
    EXPECT_EQ(scores[2].rfind("score 0 1010 ", 0), 0u);

    // The dice slid only after the first landing: keys 1 and 2 then, and nothing for the
    // keys before the first roll or while the dice spun.
    const std::vector<std::string> all = run.TraceLines();
    int64_t firstStop = -1, secondRoll = -1;
    int rolls = 0;
    for (const std::string& line : all) {
        if (line.ends_with(" select 1007") && firstStop < 0) firstStop = TicksOf(line);
        if (line.ends_with(" select 1006") && ++rolls == 2) secondRoll = TicksOf(line);
    }
    int slides = 0;
    for (const std::string& line : all) {
        const int64_t at = TicksOf(line);
        if (line.ends_with(" sound 86") && at > firstStop && at < secondRoll) ++slides;
    }
    EXPECT_EQ(slides, 2);
    const std::vector<std::string> events = run.TraceEvents("form");
    EXPECT_NE(std::find(events.begin(), events.end(), "form 1400 enter"), events.end());
    EXPECT_EQ(events.back(), "form 1400 exit");

    // The highlight stands on Chance, whose button is the fourteenth.
    const ring_test::Box ring = ring_test::FindRing(run.PicturePath("highlight.png"));
    EXPECT_EQ(ring, (ring_test::Box{3, 247, 83, 14}));
}

// Each of the keys 1..5 moves its own die and no other: after a landing, key N keeps
// die N alone, as the throw flags saved on the way to the menu show.
TEST(TableKeys, EachNumberKeyKeepsItsOwnDie) {
    for (int key = 1; key <= 5; ++key) {
        SCOPED_TRACE("key " + std::to_string(key));
        ProgramRun run;
        run.script = keys_test::ToMenu(3) + keys_test::SetupOnePerson("Zed") +
                     "key return\nwait 2000\nkey return\nwait 3000\nkey " +
                     std::to_string(key) + "\nwait 600\nkey m\nwait 1500\n";
        ASSERT_TRUE(run.Start());
        ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
        const std::string bytes = run.File("prefsUns");
        persist::SavedGame saved;
        persist::DecodeSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 saved);
        ASSERT_EQ(saved.gameInProgress, 1);
        std::vector<int> flags(std::begin(saved.throwFlags), std::end(saved.throwFlags));
        std::vector<int> expected(5, 1);
        expected[size_t(key - 1)] = 0;  // kept
        EXPECT_EQ(flags, expected);
    }
}

// The computer's turn takes no keys: the same seed gives the same game with or without
// keys pressed during its turns; Escape and M still reach the menu.
TEST(TableKeys, KeysDoNothingDuringAComputerTurn) {
    const std::string noise =
        "wait 1000\nkey 1\nkey 2\nkey return\nkey down\nkey up\nkey u\nkey backspace\n"
        "key left\nkey right\nkey tab\nkey 5\nwait 1000\nkey return\nkey down\nkey return\n";
    auto game = [&](bool keys) {
        std::string script = keys_test::ToMenu(4) + keys_test::SetupPersonAndComputer("Ann", "Bot");
        for (int turn = 0; turn < 3; ++turn) {
            script += PlainTurn();
            if (keys) script += noise;
            script += keys ? "wait 23000\n" : "wait 25000\n";
        }
        return script;
    };
    ProgramRun quiet, noisy;
    quiet.PlayAsOnTheHandheld();
    noisy.PlayAsOnTheHandheld();
    quiet.script = game(false);
    noisy.script = game(true);
    ASSERT_TRUE(quiet.Start());
    ASSERT_TRUE(noisy.Start());
    ASSERT_EQ(noisy.exitStatus, 0) << noisy.errorOutput;
    EXPECT_EQ(Scores(quiet).size(), 6u);
    EXPECT_EQ(Scores(noisy), Scores(quiet));
    EXPECT_EQ(noisy.TraceEvents("select"), quiet.TraceEvents("select"));

    // M in the middle of the computer's turn opens the menu.
    ProgramRun menu;
    menu.PlayAsOnTheHandheld();
    menu.script = keys_test::ToMenu(4) + keys_test::SetupPersonAndComputer("Ann", "Bot") +
                  PlainTurn() + "wait 1500\nkey m\nwait 3000\n";
    ASSERT_TRUE(menu.Start());
    const std::vector<std::string> forms = menu.TraceEvents("form");
    ASSERT_GE(forms.size(), 2u);
    EXPECT_EQ(forms[forms.size() - 2], "form 1400 enter");
    const std::vector<std::string> turns = menu.TraceEvents("turn");
    EXPECT_EQ(turns.back(), "turn 1");
}

}  // namespace
