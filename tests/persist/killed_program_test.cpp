// The real program killed in the middle of its saves: each file is found whole, as it
// was before the run or as the run wrote it; the lock is held to the end of the save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "persist/prefs.h"
#include "support/program_run.h"

namespace {

// A saved game the run will change: its last form is the hall of fame, and the
// menu the run ends in replaces it.
std::string OldSavedGame() {
    persist::SavedGame g;
    persist::DefaultSavedGame(g);
    for (persist::PlayerRecord& seat : g.seats)
        for (uint8_t& die : seat.dice) die = 4;
    g.lastFormId = 1300;
    g.hallOfFame.count = 1;
    g.hallOfFame.entries[0].total = 123;
    g.hallOfFame.entries[0].time = {2026, 3, 0, 1, 0, 0, 0, 0};
    std::string bytes(persist::SavedGameSize, '\0');
    persist::EncodeSavedGame(g, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

std::string OldPrefs() {
    std::string prefs(persist::PreferencesSize, '\x07');
    prefs[4] = 2;
    prefs[5] = 0;
    prefs[7] = 4;
    return prefs;
}

// The run ends in order, writing "prefs" (the same bytes) and "prefsUns" (the last form
// changes). Killed at each step of those saves (the program stops itself there and is
// killed while stopped), each file is whole: the old one up to its rename, the new one
// after it.
TEST(KilledProgram, FilesAreOldOrNewNeverDamaged) {
    const std::string script =
        "seed 3\nwait 4000\ntap 120 200\nwait 600\ntap 120 283\nwait 3000\nshot x.png\n";
    ProgramRun whole;
    whole.script = script;
    whole.userFiles = {{"prefs", OldPrefs()}, {"prefsUns", OldSavedGame()}};
    ASSERT_TRUE(whole.Start());
    ASSERT_EQ(whole.exitStatus, 0) << whole.errorOutput;
    const std::string newGame = whole.File("prefsUns");
    ASSERT_EQ(whole.File("prefs"), OldPrefs());  // written back unchanged
    ASSERT_NE(newGame, OldSavedGame());

    struct Case {
        const char* stopAt;
        bool newGameFile;  // "prefsUns" as the run wrote it
    };
    const Case cases[] = {{"save prefs", false},
                          {"saved prefs", false},
                          {"save prefsUns", false},
                          {"saved prefsUns", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt);
        ProgramRun run;
        run.script = script;
        run.userFiles = whole.userFiles;
        run.stopAt = c.stopAt;
        ASSERT_TRUE(run.Start());
        ASSERT_EQ(run.stops, 1) << "the kill landed at the stop point";
        EXPECT_EQ(run.signal, SIGKILL);
        EXPECT_EQ(run.TraceEvents("shutdown"),
                  (std::vector<std::string>{"shutdown wait", "shutdown save"}))
            << "killed inside the orderly end's save";
        EXPECT_EQ(ReadFileBytes(run.userDir + "/prefs"), OldPrefs());
        EXPECT_EQ(ReadFileBytes(run.userDir + "/prefsUns"), c.newGameFile ? newGame : OldSavedGame());
    }
}

// A copy started while this one saves must find the lock still held, or it would run
// on the old files and later write them over this save.
TEST(KilledProgram, TheInstanceLockIsHeldUntilTheSaveIsDone) {
    ProgramRun run;
    run.script = "seed 3\nwait 4000\ntap 120 200\nwait 600\n";
    run.Prepare();
    const std::string report = run.folder + "/renames";
    run.AddAsanOptions("verify_asan_link_order=0");  // the probe is preloaded
    run.environment.push_back({"LD_PRELOAD", QUILLOMAR_RENAME_PROBE});
    run.environment.push_back({"QUILLOMAR_PROBE_LOCK", run.deviceRoot + "/Vantrel_Quillomar.lock"});
    run.environment.push_back({"QUILLOMAR_PROBE_OUT", report});
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(ReadFileBytes(report), run.userDir + "/prefs locked\n" + run.userDir +
                                         "/prefsUns locked\n");
}

// The temporary files of a save that a kill interrupted go at the next start; files
// of other names, and other kinds of file, stay.
TEST(KilledProgram, UnfinishedSavesAreRemovedAtTheNextStart) {
    ProgramRun run;
    run.script = "seed 3\nwait 3000\n";
    run.userFiles = {{"prefs.Ab12Cd", "x"},    {"prefsUns.x9Y8z7", "y"},
                        {"prefs.toolong7", "z"},  {"prefs.short", "z"},
                        {"prefsUns-Ab12Cd", "z"}, {"tips.Ab12Cd", "z"}};
    run.Prepare();
    ASSERT_EQ(mkdir(run.userDir.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((run.userDir + "/prefs.Folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink("prefs", (run.userDir + "/prefs.Link12").c_str()), 0);
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    auto there = [&run](const std::string& name) {
        struct stat info;
        return lstat((run.userDir + "/" + name).c_str(), &info) == 0;
    };
    EXPECT_FALSE(there("prefs.Ab12Cd"));
    EXPECT_FALSE(there("prefsUns.x9Y8z7"));
    for (const char* kept : {"prefs.toolong7", "prefs.short", "prefsUns-Ab12Cd", "tips.Ab12Cd",
                             "prefs.Folder", "prefs.Link12"})
        EXPECT_TRUE(there(kept)) << kept;
    EXPECT_NE(run.errorOutput.find("removed " + run.userDir +
                                   "/prefs.Ab12Cd, left by a save that was interrupted\n"),
              std::string::npos)
        << run.errorOutput;
}

}  // namespace
