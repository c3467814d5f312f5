// Whole-program runs: the way into the menu, a game played to the end, leaving the
// program in order, and a game continued after the program was closed mid-roll.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/combinations.h"
#include "persist/prefs.h"
#include "screens/shots.h"
#include "support/program_run.h"

namespace {

using persist::SavedGame;

// Reaches the main menu: the intro, the start screen, a tap.
const char* ToMenu = "seed 7\nwait 4000\ntap 120 200\nwait 600\n";

// Places on the screen.
const char* TapContinue = "tap 120 67\n";
const char* TapNewGame = "tap 120 103\n";
const char* TapExit = "tap 120 283\n";
const char* TapRollStopNext = "tap 215 41\n";
const char* TapTableMenu = "tap 211 311\n";
// After Exit the program ends by itself; a script that ran out first would stop it.
const char* End = "wait 3000\nshot never.png\n";

// Keys of the on-screen keyboard, screen coordinates of their centres.
struct KeyPlace {
    const char* name;
    int x, y;
};
const KeyPlace Keys[] = {
    {"alphabet", 18, 311}, {"shift", 18, 293}, {"enter", 225, 293}, {"a", 38, 276},
    {"e", 66, 260},        {"q", 32, 260},     {"h", 123, 276},     {"r", 83, 260},
    {"o", 168, 260},       {"b", 112, 293},    {"n", 129, 293},
};

std::string Key(const char* name) {
    for (const KeyPlace& k : Keys)
        if (std::strcmp(k.name, name) == 0)
            return "tap " + std::to_string(k.x) + " " + std::to_string(k.y) + "\nwait 200\n";
    ADD_FAILURE() << "no key " << name;
    return "";
}

// A prefs file: volume, speed and reserved bytes that the game must keep.
std::string PrefsFile(uint8_t speed) {
    std::string prefs(24, '\0');
    for (int i = 0; i < 4; ++i) prefs[i] = char(0x10 + i);
    prefs[4] = 5;
    prefs[6] = char(0x66);
    prefs[7] = char(speed);
    prefs[8] = char(0x88);
    for (int i = 9; i < 24; ++i) prefs[i] = char(0xA0 + i);
    return prefs;
}

SavedGame Decode(const std::string& file) {
    SavedGame g;
    persist::DecodeSavedGame(reinterpret_cast<const uint8_t*>(file.data()), file.size(), g);
    return g;
}

int64_t TicksOf(const std::string& line) {
    return std::atoll(line.c_str());
}

// The ticks of the first trace line that is exactly `event` after ticks `from`; -1 if none.
int64_t FindEvent(const ProgramRun& run, const std::string& event, int64_t from = 0) {
    for (const std::string& line : run.TraceLines()) {
        size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        if (TicksOf(line) >= from && line.substr(space + 1) == event) return TicksOf(line);
    }
    return -1;
}

Shot LoadShot(const ProgramRun& run, const std::string& name) {
    Shot shot;
    EXPECT_TRUE(shot.Load(run.PicturePath(name))) << name;
    return shot;
}

TEST(WholeGame, StartToTheMainMenu) {
    ProgramRun run;
    run.script = std::string(ToMenu) + "shot menu.png\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;

    std::vector<std::string> frames = run.TraceLines("frame");
    ASSERT_EQ(frames.size(), 32u);
    for (size_t i = 0; i < frames.size(); ++i) {
        int id = std::atoi(frames[i].substr(frames[i].rfind(' ') + 1).c_str());
        EXPECT_EQ(id, i < 25 ? 2058 + int(i) : 2051 + int(i) - 25);
        if (i == 0) continue;
        int64_t step = TicksOf(frames[i]) - TicksOf(frames[i - 1]);
        if (i < 25) {
            EXPECT_TRUE(step >= 66 && step <= 72) << "frame " << i << ": " << step;
        } else {
            EXPECT_TRUE(step >= 100 && step <= 106) << "frame " << i << ": " << step;
        }
    }
    int64_t introExit = FindEvent(run, "form 1700 exit");
    int64_t pause = introExit - TicksOf(frames.back());
    EXPECT_TRUE(pause >= 1000 && pause <= 1020) << pause;
    int64_t start = FindEvent(run, "form 1600 enter", introExit);
    ASSERT_GE(start, 0);
    EXPECT_GE(FindEvent(run, "sound 85", start), start);
    EXPECT_GT(FindEvent(run, "form 1400 enter", start), start);

    // No game is in progress on a first run: the menu offers no Continue.
    Shot menu = LoadShot(run, "menu.png");
    EXPECT_FALSE(IsGold(menu.At(120, 60)));
    EXPECT_TRUE(IsGold(menu.At(120, 96)));  // New game
}

TEST(WholeGame, ExitFromTheMenuWritesBothFiles) {
    ProgramRun run;
    // A hall of fame of six entries and non-zero bytes where the record has reserved ones.
    SavedGame six;
    persist::DefaultSavedGame(six);
    six.hallOfFame.count = 6;
    for (int i = 0; i < 6; ++i) {
        persist::HallOfFameEntry& e = six.hallOfFame.entries[i];
        std::snprintf(e.name, sizeof e.name, "Row%d", i);
        e.computer = uint8_t(i & 1);
        e.total = uint16_t(400 - 30 * i);
        e.time = {2026, 11, 3, uint16_t(10 + i), 9, 8, 7, uint16_t(600 + i)};
    }
    std::string sixFile(persist::SavedGameSize, '\0');
    persist::EncodeSavedGame(six, reinterpret_cast<uint8_t*>(sixFile.data()));
    std::string withReserved = sixFile;
    for (size_t offset : {170, 171, 401, 441, 442, 443}) withReserved[offset] = char(0x5A);
    run.userFiles = {
        {"prefs", PrefsFile(6)}, {"prefsUns", withReserved}, {"89", std::string(500, 'x')}};
    run.script = std::string(ToMenu) + TapExit + End;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    int64_t exitSound = FindEvent(run, "sound 84");
    ASSERT_GE(exitSound, 0);
    int64_t saved = FindEvent(run, "shutdown save", exitSound);
    EXPECT_GE(saved - exitSound, 2000);

    // The reserved bytes of "prefs" come back as they were.
    EXPECT_EQ(run.File("prefs"), PrefsFile(6));
    // "prefsUns" comes back byte for byte, its reserved bytes as zero.
    EXPECT_EQ(run.File("prefsUns"), sixFile);
    EXPECT_FALSE(run.HasFile("89"));
}

TEST(WholeGame, DamagedFilesStartLikeAFirstRun) {
    ProgramRun run;
    std::string noise(persist::SavedGameSize, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 197 + 89) % 251);
    run.userFiles = {{"prefs", std::string("\x01\x02\x03", 3)}, {"prefsUns", noise}};
    run.script = std::string(ToMenu) + "shot menu.png\n" + TapExit + End;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    Shot menu = LoadShot(run, "menu.png");
    EXPECT_FALSE(IsGold(menu.At(120, 60))) << "Continue offered for a damaged game";

    std::string prefs = run.File("prefs");
    ASSERT_EQ(prefs.size(), persist::PreferencesSize);
    EXPECT_EQ(prefs.substr(0, 3), std::string("\x01\x02\x03", 3));  // what the file held
    EXPECT_EQ(prefs[4], 3);                                         // volume: the default
    EXPECT_EQ(prefs[7], persist::DefaultGameSpeed);                 // speed: the default
    SavedGame g = Decode(run.File("prefsUns"));
    EXPECT_EQ(g.hallOfFame.count, 0);
    EXPECT_EQ(g.gameInProgress, 0);
}

// Types "Иван" for seat 1, makes seat 2 the computer "Robo", starts with Enter, enters
// one combination a turn for fifteen turns and lets the computer play its own.
TEST(WholeGame, NewGamePlayedToTheEndMarksTheHallOfFame) {
    ProgramRun run;
    run.userFiles = {{"prefs", PrefsFile(8)}};
    std::string s = std::string(ToMenu) + TapNewGame + "wait 1000\n";
    s += Key("alphabet") + Key("shift") + Key("a") + Key("e") + Key("q") + Key("h");
    s += "shot name.png\n";
    s += "tap 100 129\nwait 200\n";  // seat 2's name box
    s += Key("alphabet") + Key("shift") + Key("r") + Key("o") + Key("b") + Key("o");
    s += "tap 200 129\nwait 300\n";  // seat 2: person -> computer, keeping its typed name
    s += "shot setup.png\n";
    s += Key("enter") + "wait 1300\n";
    const int rows[15] = {10, 25, 40, 55, 70, 85, 149, 164, 179, 194, 209, 224, 239, 254, 269};
    for (int turn = 0; turn < 15; ++turn) {
        s += std::string(TapRollStopNext) + "wait 600\n" + TapRollStopNext + "wait 2500\n";
        s += "tap 44 " + std::to_string(rows[turn]) + "\nwait 800\n";
        s += std::string(TapRollStopNext) + "wait 20000\n";
    }
    s += "shot results.png\ntap 120 100\nwait 2000\nshot hall.png\n";
    s += "tap 68 292\nwait 1000\n";  // Back to the menu
    s += std::string(TapNewGame) + "wait 1000\nshot reopen.png\ntap 66 217\nwait 1000\n";
    s += std::string(TapExit) + End;
    run.script = s;
    run.timeoutSeconds = 600;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;

    int64_t setup = FindEvent(run, "form 1200 enter");
    int64_t start = FindEvent(run, "select 1201", setup);
    ASSERT_GE(start, 0) << "Enter did not select Start";
    int64_t hall = FindEvent(run, "form 1300 enter", start);
    ASSERT_GE(hall, 0) << "the game did not reach the hall of fame";
    EXPECT_GE(FindEvent(run, "sound 83", hall), hall);

    SavedGame g = Decode(run.File("prefsUns"));
    const std::string ivan = "\xC8\xE2\xE0\xED";
    EXPECT_EQ(std::string(g.seats[0].name), ivan);
    EXPECT_EQ(g.seats[0].computer, 0);
    EXPECT_EQ(std::string(g.seats[1].name), "Robo");
    EXPECT_EQ(g.seats[1].computer, 1);
    for (int s2 = 0; s2 < 4; ++s2)
        EXPECT_EQ(g.seats[s2].seatState, s2 < 2 ? persist::SeatFinished : persist::SeatNotInGame);
    EXPECT_EQ(g.gameInProgress, 0);  // a finished game offers no Continue
    ASSERT_EQ(g.hallOfFame.count, 2);
    for (int seat = 0; seat < 2; ++seat) {
        int16_t total = game::PlayerTotalOf(g.seats[seat].scores);
        bool found = false;
        for (int r = 0; r < 2; ++r) {
            const persist::HallOfFameEntry& e = g.hallOfFame.entries[r];
            if (std::strcmp(e.name, g.seats[seat].name) == 0) {
                found = true;
                EXPECT_EQ(e.total, uint16_t(total));
                EXPECT_EQ(e.computer, g.seats[seat].computer);
            }
        }
        EXPECT_TRUE(found) << "seat " << seat;
    }
    EXPECT_GE(g.hallOfFame.entries[0].total, g.hallOfFame.entries[1].total);

    // The setup opened again shows the seats of the last game as they were set.
    Shot setupShot = LoadShot(run, "setup.png");
    Shot reopen = LoadShot(run, "reopen.png");
    EXPECT_TRUE(setupShot.SameIn(reopen, 168, 88, 56, 53));  // Human, CPU
    EXPECT_TRUE(setupShot.SameIn(reopen, 0, 143, 240, 58));  // rows 3 and 4 greyed

    // Both rows carry the mark.
    Shot shot = LoadShot(run, "hall.png");
    EXPECT_NE(shot.At(44, 120), shot.At(44, 120 + 26 * 3));
    EXPECT_NE(shot.At(44, 146), shot.At(44, 120 + 26 * 3));
}

// The program is left in the middle of a roll and started again; Continue brings back
// the same buttons and the dice still spinning.
TEST(WholeGame, ContinueResumesAGameLeftMidRoll) {
    ProgramRun first;
    first.StopDiceByHand();
    std::string s = std::string(ToMenu) + TapNewGame + "wait 1000\n";
    s += "tap 40 65\nwait 1200\n";  // Fewer: one seat
    s += Key("a") + Key("n") + Key("n") + Key("enter") + "wait 1300\n";
    s += std::string(TapRollStopNext) + "wait 500\nshot left.png\n";
    s += std::string(TapTableMenu) + "wait 1000\nshot menu.png\n" + TapExit + End;
    first.script = s;
    ASSERT_TRUE(first.Start());
    EXPECT_EQ(first.exitStatus, 0) << first.errorOutput;
    std::string saved = first.File("prefsUns");
    SavedGame g = Decode(saved);
    EXPECT_EQ(std::string(g.seats[0].name), "ann");
    EXPECT_EQ(g.gameInProgress, 1);
    EXPECT_EQ(g.controls.roll, 0);
    EXPECT_EQ(g.controls.stop, 1);
    int spinning = 0;
    for (uint8_t f : g.controls.spinning) spinning += f;
    EXPECT_EQ(spinning, 5);

    ProgramRun second;

    second.userFiles = {{"prefsUns", saved}, {"prefs", first.File("prefs")}};
    second.StopDiceByHand();
    second.script = std::string(ToMenu) + "shot menu.png\n" + TapContinue +
                    "wait 500\nshot back1.png\nwait 100\nshot back2.png\n" + TapRollStopNext +
                    "wait 3000\n" + TapTableMenu + "wait 1000\n" + TapExit + End;
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.exitStatus, 0) << second.errorOutput;

    Shot menu = LoadShot(second, "menu.png");
    EXPECT_TRUE(IsGold(menu.At(120, 60))) << "no Continue";
    int64_t table = FindEvent(second, "form 1000 enter");
    ASSERT_GE(table, 0);
    EXPECT_GE(FindEvent(second, "select 1007", table), table) << "Stop was not there";

    Shot left = LoadShot(first, "left.png");
    Shot back1 = LoadShot(second, "back1.png");
    Shot back2 = LoadShot(second, "back2.png");
    // The column of Roll, Stop, Undo and Next looks as it did when the game was left.
    EXPECT_TRUE(left.SameIn(back1, 186, 0, 54, 236));
    // The dice are turning.
    EXPECT_FALSE(back1.SameIn(back2, 127, 6, 44, 224));

    SavedGame after = Decode(second.File("prefsUns"));
    EXPECT_EQ(after.controls.stop, 0);
    for (uint8_t f : after.controls.spinning) EXPECT_EQ(f, 0);
}

}  // namespace
