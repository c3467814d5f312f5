// Whole-program runs of the setup form, the hall of fame's erase, the picture screen
// and the help menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "persist/prefs.h"
#include "persist/record_bytes.h"
#include "screens/shots.h"
#include "support/program_run.h"

namespace {

// Plays scripts of timed taps against the whole program and judges each run afterwards by its
// trace, its pictures and the saved game it leaves. Most scripts start with ToMenu, which brings
// the program to the main menu, and the coordinates that follow depend on the form then being
// open. Start runs the program to its end, so the checks come after it. The helpers cut the trace
// by kind and time, which ties the frames of an animation to the tap that caused it.
const char* ToMenu = "seed 5\nwait 4000\ntap 120 200\nwait 600\n";
// Appended after a tap on the menu's Exit, so that the script still has steps left while the
// program ends by itself.
const char* End = "wait 3000\nshot never.png\n";

// A trace line begins with its time, and atoll stops at the first character that is no digit:
// "1234 frame 2183" gives 1234.
int64_t TicksOf(const std::string& line) {
    return std::atoll(line.c_str());
}

// The number after the last space: "1234 frame 2183" gives 2183. Without a space rfind gives npos,
// which plus 1 is 0, so the whole line is read.
int NumberOf(const std::string& line) {
    return std::atoi(line.substr(line.rfind(' ') + 1).c_str());
}

// The trace lines of one kind between two moments.
std::vector<std::string> Between(const ProgramRun& run, const std::string& kind, int64_t from,
                                 int64_t to) {
    // The start is included and the end is not, so a line on the bound between two neighbouring
    // intervals is counted once.
    std::vector<std::string> out;
    for (const std::string& line : run.TraceLines(kind))
        if (TicksOf(line) >= from && TicksOf(line) < to) out.push_back(line);
    return out;
}

// Gives the time of the first line at or after the given time whose text behind the time equals
// the event exactly, or -1 if there is none. Times found are not negative, so callers test for 0
// or more.
int64_t Find(const ProgramRun& run, const std::string& event, int64_t from = 0) {
    for (const std::string& line : run.TraceLines()) {
        size_t space = line.find(' ');
        if (space != std::string::npos && TicksOf(line) >= from && line.substr(space + 1) == event)
            return TicksOf(line);
    }
    return -1;
}

persist::SavedGame Decode(const std::string& file) {
    persist::SavedGame g;
    persist::DecodeSavedGame(reinterpret_cast<const uint8_t*>(file.data()), file.size(), g);
    return g;
}

std::vector<int> FrameIds(const std::vector<std::string>& lines) {
    std::vector<int> ids;
    for (const std::string& line : lines) ids.push_back(NumberOf(line));
    return ids;
}

// Both ends are included and the order may run down: (2183, 2187) gives five ids upwards, (2187,
// 2183) the same five downwards, and equal ends give one.
std::vector<int> Range(int from, int to) {
    std::vector<int> ids;
    for (int id = from; from <= to ? id <= to : id >= to; id += from <= to ? 1 : -1)
        ids.push_back(id);
    return ids;
}

// Counts, refused steps, the toggles, the empty-name alert and the seats Start makes.
TEST(SetupRun, SeatCountTogglesNamesAndStart) {
    ProgramRun run;
    std::string s = std::string(ToMenu) + "tap 120 103\nwait 1000\nshot open.png\n";
    s += "tap 40 65\nwait 800\n";                           // Fewer: 1
    s += "tap 40 65\nwait 900\n";                           // Fewer at 1: refused
    s += "tap 200 65\nwait 800\n";                          // More: 2
    s += "tap 200 65\nwait 800\ntap 200 65\nwait 800\n";    // 3, 4
    s += "tap 200 65\nwait 900\nshot four.png\n";           // More at 4: refused
    s += "tap 200 158\nwait 300\ntap 200 187\nwait 300\n";  // seats 3 and 4: computer
    s += "tap 40 65\nwait 800\nshot three.png\n";           // 3: seat 4 greyed
    s += "tap 200 65\nwait 800\n";                          // 4: seat 4 back as a person
    // The upper part of Enter selects Start, which refuses the empty names.
    s += "tap 228 276\nwait 800\nshot alert.png\ntap 120 309\nwait 500\n";
    // Names "a" and "b" typed; the first box has the focus. Seats 3 and 4 were named when
    // they were handed to the computer, and seat 4 keeps its name as a person again.
    s += "tap 38 276\nwait 200\n";
    // The first tap moves the focus to the second name box; without it "b" would be added to the
    // first name.
    s += "tap 100 129\nwait 200\ntap 112 293\nwait 200\n";
    s += "shot named.png\ntap 174 217\nwait 1500\n";  // Start
    s += "tap 211 311\nwait 1000\ntap 120 283\n";     // the table's Menu, then Exit
    s += End;
    run.script = s;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;

    int64_t open = Find(run, "form 1200 enter");
    ASSERT_GE(open, 0);
    std::vector<int64_t> selects;
    // The tap on the main menu that opened this form was selected before the form was entered, so
    // it must not shift the indexes used below.
    for (const std::string& line : run.TraceLines("select"))
        if (TicksOf(line) > open) selects.push_back(TicksOf(line));
    ASSERT_GE(selects.size(), 8u);
    // The count picture: 2175 + frame, frames 8 (one seat), 12, 16, 20, 0 and 28 the refusals.
    struct Step {
        const char* what;
        std::vector<int> frames;
    };
    // After a refusal the next change starts from the picture of the count itself: the refusal
    // runs from 2183 down to 2175, yet the following step runs from 2183 up to 2187.
    const Step steps[] = {
        {"opening with two seats", Range(2183, 2187)},
        {"fewer: one", Range(2187, 2183)},
        {"fewer at one", Range(2183, 2175)},
        {"more: two, from where one is shown", Range(2183, 2187)},
        {"three", Range(2187, 2191)},
        {"four", Range(2191, 2195)},
        {"more at four", Range(2195, 2203)},
    };
    // Seven animations need eight bounds: the form's opening, the six taps on Fewer and More, and
    // the next select, which ends the refusal at four.
    std::vector<int64_t> bounds = {open};
    for (int i = 0; i < 6; ++i) bounds.push_back(selects[i]);
    bounds.push_back(selects[6]);
    for (int i = 0; i < 7; ++i) {
        std::vector<std::string> lines = Between(run, "frame", bounds[i], bounds[i + 1]);
        EXPECT_EQ(FrameIds(lines), steps[i].frames) << steps[i].what;
        for (size_t j = 1; j < lines.size(); ++j) {
            // Gaps are measured within one animation only, so the pause before a tap does not
            // count; five frames give four gaps.
            int64_t step = TicksOf(lines[j]) - TicksOf(lines[j - 1]);
            EXPECT_TRUE(step >= 66 && step <= 70) << steps[i].what << ": " << step;
        }
    }
    // The first selection of Start is the one with empty names, and the alert must follow it.
    // Find's -1 would fail both checks.
    int64_t refused = Find(run, "select 1201", open);
    EXPECT_GE(refused, 0);
    EXPECT_GE(Find(run, "alert 1100", refused), refused);

    persist::SavedGame g = Decode(run.File("prefsUns"));
    const char* names[4] = {"a", "b", "Robo 3", "Robo 4"};
    const uint8_t computer[4] = {0, 0, 1, 0};
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_STREQ(g.seats[seat].name, names[seat]) << seat;
        EXPECT_EQ(g.seats[seat].computer, computer[seat]) << seat;
        EXPECT_EQ(g.seats[seat].seatState, persist::SeatPlaying) << seat;
        // Only the first seat, which is also the current player, has rolls, and no score has been
        // entered yet.
        EXPECT_EQ(g.seats[seat].rollsLeft, seat == 0 ? 3 : 0) << seat;
        for (int16_t score : g.seats[seat].scores) EXPECT_EQ(score, -1);
    }
    EXPECT_EQ(g.gameInProgress, 1);
    EXPECT_EQ(g.currentPlayer, 0);
}

// A saved game with six entries in falling order, totals 300, 280 and so on to 200, with persons
// and computers alternating.
std::string FullHallOfFame() {
    persist::SavedGame g;
    persist::DefaultSavedGame(g);
    g.hallOfFame.count = 6;
    for (int i = 0; i < 6; ++i) {
        persist::HallOfFameEntry& e = g.hallOfFame.entries[i];
        std::snprintf(e.name, sizeof e.name, "P%d", i);
        e.computer = uint8_t(i % 2);
        e.total = uint16_t(300 - 20 * i);
        e.time = {2026, 7, 2, uint16_t(4 + i), 12, 0, 0, 0};
    }
    // The encoder writes straight into the string's storage, so the string needs its full size
    // beforehand.
    std::string bytes(persist::SavedGameSize, '\0');
    persist::EncodeSavedGame(g, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

// The same question is answered twice in one run, so the first answer is proved harmless by the
// picture and the second by both the picture and the saved file.
TEST(HallOfFameRun, EraseOnlyAfterYes) {
    ProgramRun run;
    run.userFiles = {{"prefsUns", FullHallOfFame()}};
    std::string s = std::string(ToMenu) + "tap 120 175\nwait 800\nshot full.png\n";
    s += "tap 120 292\nwait 800\ntap 162 309\nwait 500\nshot kept.png\n";    // Erase, CANCEL
    s += "tap 120 292\nwait 800\ntap 78 309\nwait 500\nshot erased.png\n";  // Erase, YES
    s += "tap 68 292\nwait 800\ntap 120 283\n";
    s += End;
    run.script = s;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;

    int64_t hall = Find(run, "form 1300 enter");
    ASSERT_GE(hall, 0);
    // No seat of this saved game has finished: nothing is marked and nothing plays.
    EXPECT_EQ(Find(run, "sound 83"), -1);
    EXPECT_EQ(run.TraceLines("alert").size(), 2u);

    Shot full, kept, erased;
    ASSERT_TRUE(full.Load(run.PicturePath("full.png")));
    ASSERT_TRUE(kept.Load(run.PicturePath("kept.png")));
    ASSERT_TRUE(erased.Load(run.PicturePath("erased.png")));
    EXPECT_TRUE(full.SameIn(kept, 0, 0, 240, 320));
    // The area compared lies above the buttons tapped at y 292, so a change in a button alone
    // cannot satisfy this.
    EXPECT_FALSE(full.SameIn(erased, 24, 110, 192, 160));
    EXPECT_EQ(Decode(run.File("prefsUns")).hallOfFame.count, 0);
}

// Closing the window while the erase question is open answers it with its default,
// YES; the list must survive that.
TEST(HallOfFameRun, ClosingTheWindowDuringTheQuestionErasesNothing) {
    ProgramRun run;
    run.userFiles = {{"prefsUns", FullHallOfFame()}};
    run.script = std::string(ToMenu) + "tap 120 175\nwait 800\ntap 120 292\nwait 800\nquit\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    // Shows that the question was really open when the window closed; otherwise the six entries
    // left would prove nothing.
    EXPECT_EQ(run.TraceLines("alert").size(), 1u);
    EXPECT_EQ(Decode(run.File("prefsUns")).hallOfFame.count, 6);
}

// The first visit is left after about 500 ms and must show no frame. The second lasts 2500 ms,
// enough for all six: if the first comes just after 1000 ms, five gaps of at most 130 ms end near
// 1650.
TEST(PictureScreenRun, AnimatesOnlyAfterASecond) {
    ProgramRun run;
    std::string s = std::string(ToMenu);
    s += "tap 120 211\nwait 500\ntap 100 100\nwait 800\n";  // in and out at once
    s += "tap 120 211\nwait 2500\nshot picture.png\ntap 100 100\nwait 800\n";
    s += "shot menu.png\n";
    run.script = s;
    ASSERT_TRUE(run.Start());
    // The screen is entered twice, so all its enter lines are collected to keep the visits apart.
    std::vector<std::string> enters;
    for (const std::string& line : run.TraceLines("form"))
        if (line.find("form 1100 enter") != std::string::npos) enters.push_back(line);
    ASSERT_EQ(enters.size(), 2u);
    int64_t second = TicksOf(enters[1]);
    EXPECT_TRUE(Between(run, "frame", TicksOf(enters[0]), second).empty());
    std::vector<std::string> frames = Between(run, "frame", second, second + 5000);
    EXPECT_EQ(FrameIds(frames), Range(2001, 2006));
    // Stops here when there are no frames, because the next check reads the first one.
    ASSERT_FALSE(frames.empty());
    EXPECT_GT(TicksOf(frames[0]) - second, 1000);
    for (size_t j = 1; j < frames.size(); ++j) {
        int64_t step = TicksOf(frames[j]) - TicksOf(frames[j - 1]);
        EXPECT_TRUE(step >= 125 && step <= 130) << step;
    }
}

// Opens the tips from two entries in turn, closes them each time, and expects the help menu's
// picture back pixel for pixel.
TEST(HelpMenuRun, TipsOpenOverTheMenuAndGiveItBack) {
    ProgramRun run;
    std::string s = std::string(ToMenu) + "tap 120 247\nwait 800\nshot help.png\n";
    s += "tap 120 205\nwait 1500\nshot rules.png\ntap 46 306\nwait 800\nshot after_rules.png\n";
    s += "tap 120 243\nwait 1500\ntap 46 306\nwait 800\nshot after_howto.png\n";
    s += "tap 120 285\nwait 800\nshot menu.png\n";
    run.script = s;
    ASSERT_TRUE(run.Start());
    int64_t help = Find(run, "form 1800 enter");
    ASSERT_GE(help, 0);
    EXPECT_GE(Find(run, "select 1802", help), 0);
    EXPECT_GE(Find(run, "select 1803", help), 0);
    EXPECT_EQ(run.TraceLines("form").size() > 0, true);
    // The search starts at the help menu's time because the main menu was already entered once
    // before it.
    EXPECT_GE(Find(run, "form 1400 enter", help), 0);
    Shot before, rules, afterRules, afterHowTo;
    ASSERT_TRUE(before.Load(run.PicturePath("help.png")));
    ASSERT_TRUE(rules.Load(run.PicturePath("rules.png")));
    ASSERT_TRUE(afterRules.Load(run.PicturePath("after_rules.png")));
    ASSERT_TRUE(afterHowTo.Load(run.PicturePath("after_howto.png")));
    // The tips must have changed the screen, or the equal pictures below would also pass if they
    // had never opened.
    EXPECT_FALSE(before.SameIn(rules, 0, 0, 240, 320));
    EXPECT_TRUE(before.SameIn(afterRules, 0, 0, 240, 320));
    EXPECT_TRUE(before.SameIn(afterHowTo, 0, 0, 240, 320));
}

}  // namespace
