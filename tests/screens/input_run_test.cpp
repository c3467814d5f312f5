// Whole-program runs of held presses and of requests to stop: a held and moving pen,
// window closes and quit signals wherever the program waits, and a display that goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "persist/prefs.h"
#include "support/program_run.h"
#include "support/x_server.h"

namespace {

const char* ToMenu = "seed 5\nwait 4000\ntap 120 200\nwait 600\n";
// Main menu: New game (45, 88, 150 x 30). Setup: the upper part of Enter is Start, which
// refuses empty names with an alert whose OK is at (37, 309); Fewer, the key "a", Start.
const char* HoldNewGame = "down 120 103\n";
const char* ToAlert = "tap 120 103\nwait 1000\ntap 228 276\nwait 800\n";
const char* ToGame = "tap 120 103\nwait 1000\ntap 40 65\nwait 800\ntap 38 276\nwait 200\n"
                     "tap 174 217\nwait 1500\n";

int64_t TicksOf(const std::string& line) {
    return std::atoll(line.c_str());
}

int64_t Find(const ProgramRun& run, const std::string& event) {
    for (const std::string& line : run.TraceLines()) {
        size_t space = line.find(' ');
        if (space != std::string::npos && line.substr(space + 1) == event) return TicksOf(line);
    }
    return -1;
}

persist::SavedGame SavedGame(const ProgramRun& run) {
    const std::string bytes = run.File("prefsUns");
    persist::SavedGame g;
    persist::DecodeSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), g);
    return g;
}

void ExpectOrderlyEnd(const ProgramRun& run) {
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    const std::vector<std::string> end = run.TraceEvents("shutdown");
    EXPECT_EQ(end, (std::vector<std::string>{"shutdown wait", "shutdown save", "shutdown volume",
                                             "shutdown done"}));
    EXPECT_TRUE(run.HasFile("prefs"));
    EXPECT_TRUE(run.HasFile("prefsUns"));
}

// Held on New game through 3 s of moves every 8 ms and 1 s of moves every 1 ms, all
// inside the button, then released: selected at the release, the setup opens, and the
// program ends in order when the script ends.
TEST(HeldPressRun, ThousandsOfMovesThenTheReleaseSelects) {
    ProgramRun run;
    std::string s = std::string(ToMenu) + HoldNewGame;
    for (int i = 0; i < 375; ++i)
        s += "wait 8\nmove " + std::to_string(60 + i * 7 % 120) + " " +
             std::to_string(92 + i % 20) + "\n";
    for (int i = 0; i < 1000; ++i)
        s += "wait 1\nmove " + std::to_string(60 + i * 3 % 120) + " " +
             std::to_string(92 + i % 20) + "\n";
    s += "up\nwait 1500\n";
    run.script = s;
    run.timeoutSeconds = 120;
    ASSERT_TRUE(run.Start());
    const int64_t up = 4630 + 375 * 8 + 1000;
    const int64_t selected = Find(run, "select 1402");
    ASSERT_GE(selected, 0) << "never selected";
    EXPECT_GE(selected, up);
    EXPECT_LE(selected, up + 50);
    EXPECT_GT(Find(run, "form 1200 enter"), selected);
    ExpectOrderlyEnd(run);
}

// Keys of the on-screen keyboard tapped quicker than one reading (a touchpad's tap, a
// quick click: press and release within one event fetch) still type.
TEST(HeldPressRun, QuickTapsOnTheKeyboardType) {
    ProgramRun run;
    run.script = std::string(ToMenu) +
                 "tap 120 103\nwait 1000\ntap 40 65\nwait 800\n"  // one seat
                 "down 38 276\nup\nwait 200\ndown 112 293\nwait 4\nup\nwait 200\n"  // "ab"
                 "tap 174 217\nwait 1500\n";                         // Start
    ASSERT_TRUE(run.Start());
    ExpectOrderlyEnd(run);
    persist::SavedGame g = SavedGame(run);
    EXPECT_EQ(g.gameInProgress, 1);
    EXPECT_STREQ(g.seats[0].name, "ab");
}

// Keys pile up behind a held press (a storm of typing, a key left auto-repeating) far
// beyond what the event queue holds: each kind of button still takes its release and is
// chosen, none of the keys typed during the hold acts (Escape would leave the screen
// that opens, Return and Space would press its buttons), and the program ends in order.
struct HeldKeysCase {
    const char* name;
    std::string reach;     // from the start to the screen of the button
    const char* press;     // "down X Y" on the button
    const char* selected;  // the select its release gives
    const char* next;      // the form that then opens, the last one entered
};

std::ostream& operator<<(std::ostream& out, const HeldKeysCase& c) {
    return out << c.name;
}

class HeldKeysRun : public ::testing::TestWithParam<HeldKeysCase> {};

TEST_P(HeldKeysRun, TheReleaseIsTakenAndTheKeysAreDropped) {
    const HeldKeysCase& c = GetParam();
    ProgramRun run;
    std::string s = c.reach + c.press + "\nwait 100\n";
    // 300 key presses at once and then one every 10 ms, each with its release: 1,200
    // events while the queue holds 128.
    const char* keys[] = {"key escape", "key return", "key space", "key tab", "key a"};
    for (int i = 0; i < 300; ++i) s += std::string(keys[i % 5]) + "\n";
    for (int i = 0; i < 300; ++i) s += std::string("wait 10\n") + keys[i % 5] + "\n";
    s += "wait 50\nup\nwait 2000\n";
    run.script = s;
    run.timeoutSeconds = 120;
    ASSERT_TRUE(run.Start());
    ASSERT_FALSE(run.timedOut) << "the release never reached the button";
    const int64_t selected = Find(run, c.selected);
    ASSERT_GE(selected, 0) << "never selected: " << c.selected;
    const std::vector<std::string> forms = run.TraceEvents("form");
    std::vector<std::string> entered;
    for (const std::string& f : forms)
        if (f.size() > 6 && f.compare(f.size() - 6, 6, " enter") == 0) entered.push_back(f);
    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered.back(), std::string("form ") + c.next + " enter")
        << "a key typed during the hold acted after the release";
    ExpectOrderlyEnd(run);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, HeldKeysRun,
    ::testing::Values(
        HeldKeysCase{"MenuButton", ToMenu, "down 120 103", "select 1402", "1200"},
        HeldKeysCase{"Roll", std::string(ToMenu) + ToGame, "down 215 41", "select 1006",
                     "1000"},
        HeldKeysCase{"HallOfFameBack", std::string(ToMenu) + "tap 120 174\nwait 1500\n",
                     "down 46 292", "select 1302", "1400"},
        HeldKeysCase{"SetupStart",
                     std::string(ToMenu) +
                         "tap 120 103\nwait 1000\ntap 40 65\nwait 800\ntap 38 276\nwait 200\n",
                     "down 174 217", "select 1201", "1000"},
        HeldKeysCase{"TipsClose", std::string(ToMenu) + "tap 229 11\nwait 1500\n",
                     "down 46 306", "select 5904", "5900"}),
    [](const ::testing::TestParamInfo<HeldKeysCase>& info) {
        return std::string(info.param.name);
    });

struct StopCase {
    const char* name;
    std::string script;   // ends holding the pen, or waiting
    int signal;           // 0: the end of the script asks to stop
    const char* anchor;   // the signal comes once the trace holds this ...
    int afterMs;          // ... and this much real time later (the script is paced)
    int64_t heldFrom;     // program time the pen is held from (-1: not held)
    bool gameInProgress;  // the saved game must be the one being played
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) {
    return out << c.name;
}

class StopRun : public ::testing::TestWithParam<StopCase> {};

// Wherever the request to stop finds the program (the pen held on a button or an alert's
// button, a game running), it ends in order, chooses nothing that was held, and saves.
TEST_P(StopRun, EndsInOrderAndSaves) {
    const StopCase& c = GetParam();
    ProgramRun run;
    run.script = c.script;
    run.timeoutSeconds = 90;
    if (c.signal != 0) {
        run.environment.push_back({"QUILLOMAR_SCRIPT_PACE", "1"});
        run.duringRunWhenTraced = c.anchor;
        run.duringRunAfterMs = c.afterMs;
        const int signal = c.signal;
        run.duringRun = [signal](int pid) { kill(pid, signal); };
    }
    ASSERT_TRUE(run.Start());
    ExpectOrderlyEnd(run);
    const std::string anchor = c.anchor;
    EXPECT_FALSE(run.TraceLines(anchor.substr(0, anchor.find(' '))).empty())
        << "never reached: " << anchor;
    const int64_t stop = Find(run, "stop");
    ASSERT_GE(stop, 0) << "the request to stop never reached the program";
    if (c.heldFrom >= 0) {
        EXPECT_GT(stop, c.heldFrom) << "the request came before the pen was held";
        for (const std::string& line : run.TraceLines("select"))
            EXPECT_LE(TicksOf(line), c.heldFrom) << "a held button was chosen: " << line;
    }
    if (c.gameInProgress) {
        persist::SavedGame g = SavedGame(run);
        EXPECT_EQ(g.gameInProgress, 1);
        EXPECT_STREQ(g.seats[0].name, "a");
    }
}

std::string Held(const std::string& before, const char* press, int holdMs) {
    return before + press + "wait " + std::to_string(holdMs) + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StopRun,
    ::testing::Values(
        StopCase{"ScriptEndsWithThePenHeldOnAButton", Held(ToMenu, HoldNewGame, 500), 0,
                 "form 1400 enter", 0, 4630, false},
        StopCase{"ScriptEndsWithThePenHeldOnAnAlert",
                 Held(std::string(ToMenu) + ToAlert, "down 37 309\n", 500), 0, "alert", 0, 6490,
                 false},
        StopCase{"ScriptEndsWithThePenHeldOnATipsArrow",
                 Held(std::string(ToMenu) + "tap 229 11\nwait 800\n", "down 222 306\n", 500), 0,
                 "tips", 0, 5460, false},
        StopCase{"TerminateWithThePenHeldOnAButton", Held(ToMenu, HoldNewGame, 60000), SIGTERM,
                 "form 1400 enter", 2000, 4630, false},
        StopCase{"InterruptWithThePenHeldOnAnAlert",
                 Held(std::string(ToMenu) + ToAlert, "down 37 309\n", 60000), SIGINT, "alert",
                 2000, 6490, false},
        StopCase{"HangUpDuringAGame", std::string(ToMenu) + ToGame + "wait 60000\n", SIGHUP,
                 "form 1000 enter", 1000, -1, true},
        StopCase{"HangUpDuringTheIntro", "wait 60000\n", SIGHUP, "form 1700 enter", 1000, -1,
                 false}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// The display goes away (the scripted stand-in takes the same save path) while the
// computer presses Roll, Stop, a box or Next, or while its dice land: the saved game,
// started again and continued, has the computer play its turn on and enter its boxes.
TEST(DisplayLossRun, TheGameSavedInTheMiddleOfAComputersTurnGoesOn) {
    // One computer seat; its first turn: Roll from 6910, Stop from 8263, a box from
    // about 10190, Next from 10545.
    const std::string computerGame =
        std::string(ToMenu) + "tap 120 103\nwait 1000\ntap 40 65\nwait 800\ntap 200 100\n"
                              "wait 300\ntap 174 217\n";
    for (int lostAt : {7000, 8400, 8700, 10300, 10700}) {
        ProgramRun lost;
        lost.script = computerGame + "wait " + std::to_string(lostAt - 6850) + "\nlose display\n";
        ASSERT_TRUE(lost.Start());
        ASSERT_EQ(lost.exitStatus, 5) << lostAt << ": " << lost.errorOutput;
        ProgramRun resumed;
        resumed.userFiles = {{"prefs", lost.File("prefs")}, {"prefsUns", lost.File("prefsUns")}};
        resumed.script = std::string(ToMenu) + "tap 120 67\nwait 20000\n";
        ASSERT_TRUE(resumed.Start());
        EXPECT_EQ(resumed.exitStatus, 0) << lostAt << ": " << resumed.errorOutput;
        EXPECT_GE(Find(resumed, "form 1000 enter"), 0) << lostAt;
        EXPECT_GE(resumed.TraceEvents("score").size(), 2u)
            << "lost at " << lostAt << ": the computer did not go on";
        EXPECT_EQ(resumed.errorOutput.find("not usable"), std::string::npos)
            << lostAt << ": " << resumed.errorOutput;
    }
}

// The X server goes away under a game in progress: the program saves the preferences and
// the game, writes one line on standard error and ends with a status of failure.
TEST(DisplayLossRun, SavesTheGameInProgressAndSaysSo) {
    if (!XServer::Available()) GTEST_SKIP() << "no Xvfb";
    XServer server;
    ASSERT_TRUE(server.Start());
    ProgramRun run;
    run.script = std::string(ToMenu) + ToGame + "wait 60000\n";
    run.timeoutSeconds = 90;
    run.environment = {{"QUILLOMAR_SCRIPT_PACE", "1"},
                       {"SDL_VIDEODRIVER", "x11"},
                       {"DISPLAY", server.display},
                       {"SDL12COMPAT_WINDOW_SCALING", "1"}};
    run.duringRunWhenTraced = "form 1000 enter";
    run.duringRunAfterMs = 1500;
    run.duringRun = [&server](int) { server.Stop(); };
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 5);
    EXPECT_NE(run.errorOutput.find("display was lost"), std::string::npos)
        << server.display << ": " << run.errorOutput;
    EXPECT_EQ(std::count(run.errorOutput.begin(), run.errorOutput.end(), '\n'), 1)
        << run.errorOutput;
    EXPECT_GE(Find(run, "display lost saved"), 0);
    persist::SavedGame g = SavedGame(run);
    EXPECT_EQ(g.gameInProgress, 1);
    EXPECT_STREQ(g.seats[0].name, "a");
}

}  // namespace
