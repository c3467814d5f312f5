// The real program killed at random moments of a run that ends by writing its files:
// each file is found whole, as it was before the run or as the run wrote it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "persist/prefs.h"
#include "support/program_run.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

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

TEST(KilledProgram, FilesAreOldOrNewNeverDamaged) {
    ProgramRun run;
    run.script = "seed 3\nwait 4000\ntap 120 200\nwait 600\ntap 120 283\nwait 3000\nshot x.png\n";
    run.userFiles = {{"prefs", OldPrefs()}, {"prefsUns", OldSavedGame()}};
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    long fullRunMicros = long(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
    const std::string newPrefs = run.File("prefs");
    const std::string newGame = run.File("prefsUns");
    ASSERT_EQ(newPrefs, OldPrefs());  // written back unchanged
    ASSERT_NE(newGame, OldSavedGame());

    std::mt19937 random(99);
    int sawNew = 0;
    const int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        WriteBytes(run.userDir + "/prefs", OldPrefs());
        WriteBytes(run.userDir + "/prefsUns", OldSavedGame());
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("QUILLOMAR_SCRIPT", run.scriptPath.c_str(), 1);
            setenv("QUILLOMAR_TRACE", run.tracePath.c_str(), 1);
            setenv("QUILLOMAR_REGISTRY", run.registryPath.c_str(), 1);
            setenv("QUILLOMAR_DEVICE_ROOT", run.deviceRoot.c_str(), 1);
            setenv("QUILLOMAR_USER_DIR", run.userDir.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("QUILLOMAR_RECORD");
            execl(QUILLOMAR_BINARY, QUILLOMAR_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        usleep(useconds_t(random() % (fullRunMicros + fullRunMicros / 5 + 1)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        std::string prefs = ReadFileBytes(run.userDir + "/prefs");
        std::string game = ReadFileBytes(run.userDir + "/prefsUns");
        EXPECT_EQ(prefs, OldPrefs()) << "round " << round;
        EXPECT_TRUE(game == OldSavedGame() || game == newGame) << "round " << round;
        if (game == newGame) ++sawNew;
    }
    RecordProperty("RoundsWithTheNewFile", sawNew);
}

// A copy started while this one saves must find the lock still held, or it would run
// on the old files and later write them over this save.
TEST(KilledProgram, TheInstanceLockIsHeldUntilTheSaveIsDone) {
    ProgramRun run;
    run.script = "seed 3\nwait 4000\ntap 120 200\nwait 600\n";
    run.Prepare();
    const std::string report = run.folder + "/renames";
    const char* options = std::getenv("ASAN_OPTIONS");
    std::string asan = options != nullptr && *options != '\0' ? std::string(options) + ":" : "";
    run.environment.push_back({"ASAN_OPTIONS", asan + "verify_asan_link_order=0"});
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
