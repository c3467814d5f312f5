// The files on disk: round trips, missing files, and writes interrupted by a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game/table_state.h"
#include "persist/prefs.h"
#include "runtime/shell.h"

namespace persist {
namespace {

using Bytes = std::vector<uint8_t>;

// These tests drive the load and save calls against real files in a temporary directory made anew
// for each test. State travels through process-wide globals: a test loads to reach a known start,
// changes the globals, saves, then reads the bytes or loads again and compares. Those globals
// outlive a test and the fixture does not reset them, so a test that depends on them must load or
// reset first. The directory is removed afterwards, and with it the files a test wrote there.
class PersistFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/quillomar-persist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // File names are appended straight to dir, here and in the messages a test expects, so the
        // slash has to be part of it.
        dir += "/";
        std::snprintf(runtime::DataDir, sizeof runtime::DataDir, "%s", dir.c_str());
        // The player's files go beside the data here.
        setenv("QUILLOMAR_USER_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QUILLOMAR_USER_DIR");
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // A file that cannot be opened reads as empty, so an empty result does not tell a missing file
    // from one of zero length.
    Bytes Read(const std::string& name) {
        std::ifstream in(dir + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& name, const Bytes& bytes) {
        std::ofstream out(dir + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::string dir;
};

// A damaged piece is reset alone and said on standard error, with the file and offset.
TEST_F(PersistFiles, DamageIsReportedOneLineEach) {
    LoadSavedGame();  // no file: a first run's state
    HallOfFame = {};
    HallOfFame.count = 2;
    for (int i = 0; i < 2; ++i) {
        std::strcpy(HallOfFame.entries[i].name, i == 0 ? "Ann" : "Bob");
        HallOfFame.entries[i].total = uint16_t(200 - i);
        HallOfFame.entries[i].time = {2026, 1, 2, 3, 4, 5, 6, 7};
    }
    ASSERT_TRUE(SaveSavedGame());
    Bytes saved = Read("prefsUns");
    // The two count bytes come first and the day of the week is 16 bytes into an entry, which
    // gives the offset 18 reported below. 9 is past the last valid day, 6.
    saved[2 + 16] = 9;  // the first entry's day of the week
    Write("prefsUns", saved);
    // All 24 bytes are present, so the speed 77 at offset 7 is the one thing to report; the volume
    // 5 at offset 4 is valid and must survive.
    Write("prefs", {0, 0, 0, 0, 5, 0, 0, 77, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    testing::internal::CaptureStderr();
    LoadPreferences();
    LoadSavedGame();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, dir + "prefs: offset 7: the game speed 77 is out of range: reset to " + std::to_string(DefaultGameSpeed) + "\n" +
                        dir +
                        "prefsUns: offset 18: hall-of-fame entry 1 dropped: the day of the week "
                        "is out of range\n");
    EXPECT_EQ(Prefs.VolumeLevel, 5);
    EXPECT_EQ(Prefs.GameSpeed, DefaultGameSpeed);
    // The message counts entries from 1, the array from 0: with the first entry dropped, Bob moves
    // up to slot 0.
    ASSERT_EQ(HallOfFame.count, 1);
    EXPECT_STREQ(HallOfFame.entries[0].name, "Bob");
}

TEST_F(PersistFiles, FirstRunHasDefaultsAndCreatesNothing) {
    LoadPreferences();
    LoadSavedGame();
    EXPECT_EQ(Prefs.VolumeLevel, 3);
    EXPECT_EQ(Prefs.GameSpeed, DefaultGameSpeed);
    EXPECT_EQ(HallOfFame.count, 0);
    EXPECT_EQ(Seats[1].seatState, SeatPlaying);
    EXPECT_EQ(Seats[2].seatState, SeatNotInGame);
    EXPECT_EQ(game::GameInProgress, 0);
    EXPECT_EQ(game::SavedControls.roll, 1);
    EXPECT_EQ(runtime::LastFormId, 1400);
    EXPECT_TRUE(Read("prefs").empty());
    EXPECT_TRUE(Read("prefsUns").empty());
}

TEST_F(PersistFiles, WrittenFilesReadBackIntoTheSameState) {
    LoadPreferences();
    LoadSavedGame();
    Prefs.VolumeLevel = 7;
    Prefs.GameSpeed = 8;
    Prefs.reserved12[3] = 0x77;
    SetSeatName(0, "Olga");
    SetSeatComputer(1, true);
    // Score 14 is the last of a seat's fifteen and 150 the highest value it accepts, so the round
    // trip covers the edge of the range.
    SetSeatScore(1, 14, 150);
    SetSeatRollsLeft(0, 5);
    SetSeatDie(0, 4, 6);
    HallOfFame.count = 1;
    std::strcpy(HallOfFame.entries[0].name, "Olga");
    HallOfFame.entries[0].total = 222;
    HallOfFame.entries[0].time = {2026, 12, 5, 18, 9, 1, 2, 3};
    game::CurrentPlayer = 1;
    game::GameInProgress = 1;
    game::ComputerStep = 2;
    game::UndoRecord = {1, 0, 0, 1024, 0};
    game::ThrowFlags[3] = 1;
    game::SavedControls = {0, 1, 1, 0, {0, 1}, {}};
    runtime::LastFormId = 1000;
    SavedGame before;
    GatherSavedGame(before);
    ASSERT_TRUE(SavePreferences());
    ASSERT_TRUE(SaveSavedGame());
    EXPECT_EQ(Read("prefs").size(), PreferencesSize);
    EXPECT_EQ(Read("prefsUns").size(), SavedGameSize);

    // Without this wipe, a load that did nothing would still pass, because the globals would hold
    // the saved values already.
    Prefs = Preferences{};
    ResetSeats();
    ClearHallOfFame();
    game::GameInProgress = 0;
    LoadPreferences();
    LoadSavedGame();
    EXPECT_EQ(Prefs.VolumeLevel, 7);
    EXPECT_EQ(Prefs.GameSpeed, 8);
    EXPECT_EQ(Prefs.reserved12[3], 0x77);
    SavedGame after;
    GatherSavedGame(after);
    // Comparing the encoded bytes covers every field the file holds in one check, without naming
    // each.
    Bytes a(SavedGameSize), b(SavedGameSize);
    EncodeSavedGame(before, a.data());
    EncodeSavedGame(after, b.data());
    EXPECT_EQ(a, b);
    EXPECT_STREQ(GetSeatName(0), "Olga");
    EXPECT_EQ(game::ComputerStep, 2u);
}

TEST_F(PersistFiles, DeletingOnlyPrefsKeepsTheGame) {
    LoadSavedGame();
    SetSeatName(0, "Kept");
    Prefs.VolumeLevel = 1;
    ASSERT_TRUE(SavePreferences());
    ASSERT_TRUE(SaveSavedGame());
    std::remove((dir + "prefs").c_str());
    // Cleared in memory alone, so the name can come back only from the saved game on disk.
    SetSeatName(0, "");
    LoadPreferences();
    LoadSavedGame();
    EXPECT_EQ(Prefs.VolumeLevel, 3);
    EXPECT_STREQ(GetSeatName(0), "Kept");
}

TEST_F(PersistFiles, WriteDoesNotFollowAPlantedLink) {
    std::string target = dir + "elsewhere";
    Write("elsewhere", {1, 2, 3});
    ASSERT_EQ(symlink(target.c_str(), (dir + "prefs").c_str()), 0);
    LoadPreferences();
    ASSERT_TRUE(SavePreferences());
    EXPECT_EQ(Read("elsewhere"), (Bytes{1, 2, 3}));
    // Reading follows links, so a full-size result beside the untouched three bytes shows that the
    // save replaced the link itself.
    EXPECT_EQ(Read("prefs").size(), PreferencesSize);
}

// A writer killed at a random moment leaves the old file or the new one, never a mix.
TEST_F(PersistFiles, KilledWriterLeavesOldOrNewFile) {
    LoadPreferences();
    LoadSavedGame();
    // Stamps one version number into several fields, so that bytes from two versions in one file
    // contradict each other. Version 1234 gives volume 2, filler bytes 210, total 234 and the name
    // "v234". The fixed time is a valid one, since an entry with a bad time is dropped on
    // decoding.
    auto makeVersion = [](int v) {
        Prefs.VolumeLevel = uint16_t(v % 8);
        std::memset(Prefs.reserved12, v, sizeof Prefs.reserved12);
        HallOfFame.count = 1;
        HallOfFame.entries[0].total = uint16_t(v % 500);
        HallOfFame.entries[0].time = {2026, 1, 0, 1, 0, 0, 0, 0};
        std::snprintf(HallOfFame.entries[0].name, 8, "v%d", v % 500);
    };
    makeVersion(0);
    ASSERT_TRUE(SavePreferences());
    ASSERT_TRUE(SaveSavedGame());

    std::mt19937 random(7);
    int sawOld = 0;
    for (int round = 0; round < 40; ++round) {
        // The child changes its own copy of the globals; the parent's stay at version 0.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // This loop has no exit, so the child never returns into the test framework and ends
            // only by the kill.
            for (int v = 1;; ++v) {
                makeVersion(v);
                SavePreferences();
                SaveSavedGame();
            }
        }
        usleep(200 + random() % 3000);
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the writer is gone before the files are read.
        waitpid(child, &status, 0);

        Bytes prefs = Read("prefs");
        // The two files are saved one after the other and may hold different versions, so each is
        // checked only against itself.
        Bytes saved = Read("prefsUns");
        ASSERT_EQ(prefs.size(), PreferencesSize) << "round " << round;
        ASSERT_EQ(saved.size(), SavedGameSize) << "round " << round;
        // Every byte of the tail of "prefs" and the name in "prefsUns" match their version.
        for (size_t i = 13; i < PreferencesSize; ++i) ASSERT_EQ(prefs[i], prefs[12]);
        SavedGame g;
        DecodeSavedGame(saved.data(), saved.size(), g);
        ASSERT_EQ(g.hallOfFame.count, 1);
        char name[8];
        std::snprintf(name, sizeof name, "v%d", int(g.hallOfFame.entries[0].total));
        if (g.hallOfFame.entries[0].total == 0) ++sawOld;
        ASSERT_STREQ(g.hallOfFame.entries[0].name, name);
        // Start the next round from what is on disk.
        makeVersion(0);
        ASSERT_TRUE(SavePreferences());
        ASSERT_TRUE(SaveSavedGame());
    }
    // Recorded and not asserted, because the number depends on scheduling.
    RecordProperty("RoundsKilledBeforeTheFirstWrite", sawOld);
}

TEST(SeatAccessors, NameIsCutToItsFieldAndBadIndexesAreHarmless) {
    ResetSeats();
    SetSeatName(1, "Alexandrina");
    // The field has 8 bytes, which leaves 7 letters and the terminator.
    EXPECT_STREQ(GetSeatName(1), "Alexand");
    EXPECT_EQ(Seats[1].computer, 0);  // the byte after the name field
    SetSeatName(1, "");
    EXPECT_STREQ(GetSeatName(1), "");
    // Each index from here to the seat state lies just outside its range: seats run 0 to 3, scores
    // 0 to 14, dice 0 to 4.
    SetSeatName(4, "x");
    SetSeatScore(0, 15, 9);
    SetSeatDie(0, 5, 9);
    SetSeatState(-1, 2);
    EXPECT_EQ(GetSeatScore(0, 15), -1);
    EXPECT_STREQ(GetSeatName(-3), "");
    for (int s = 0; s < SeatCount; ++s)
        for (int d = 0; d < DiceCount; ++d)
            EXPECT_TRUE(GetSeatDie(s, d) >= 1 && GetSeatDie(s, d) <= 6);
}

}  // namespace
}  // namespace persist
