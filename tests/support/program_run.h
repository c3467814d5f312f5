// Whole-program runs: the built game started headless on a script, and what it left behind.
//
//   ProgramRun run;
//   run.script = "seed 7\nwait 3000\ntap 120 200\nwait 500\nshot menu.png\n";
//   run.Start();                          // runs to the end (or the time limit)
//   EXPECT_EQ(run.exitStatus, 0);
//   run.TraceLines("form")                // {"<ticks> form 1700 enter", ...}
//   run.File("prefs")                     // bytes of a file the run left (player's folder first)
//   run.PicturePath("menu.png")           // where the shot went; ReadPicture (picture.h) loads it
//
// Each run gets a fresh folder under the build's test-output folder holding a copy of
// the built data directory (the install directory, without "prefs", "prefsUns" and the
// generated sound "89" that playing from the build folder may have left), a registry store naming
// it, a device root, an empty player's folder (QUILLOMAR_USER_DIR), the script, the trace and
// the program's standard error. The program runs on
// the virtual clock, with SDL_VIDEODRIVER=dummy and SDL_AUDIODRIVER=dummy; when the script ends it
// is asked to stop as if its window were closed.
//
// Before Start a test may change the set-up: registry (the store's text; the default
// names the install directory), installFiles (name -> bytes, written over the copy),
// userFiles (name -> bytes, written into the player's folder), removeFiles (deleted from
// the copy), environment (extra NAME, value pairs). killWhenTraced ends the program with
// SIGKILL as soon as its trace holds that text killWhenTracedTimes times. Prepare()
// makes the folders without running, for tests that place things first. A run with
// scripted = false uses the real clock; terminateAfterMs then ends it with SIGTERM.
// duringRun acts on the program (its process id) or its world while it runs: once the
// trace holds duringRunWhenTraced (empty: from the start) and duringRunAfterMs more real
// milliseconds have passed.
// The folder is removed when the run goes out of scope in a passing test.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    // Set-up.
    std::string script;
    std::string registry;  // empty: "[\SOFTWARE\Apps\Vantrel Quillomar]\nInstallDir=<install>"
    bool writeRegistry = true;
    std::vector<std::pair<std::string, std::string>> installFiles;
    std::vector<std::pair<std::string, std::string>> userFiles;
    std::vector<std::string> removeFiles;
    std::vector<std::pair<std::string, std::string>> environment;
    bool copyData = true;  // false: the install directory starts empty
    std::string program = QUILLOMAR_BINARY;  // the program to run (an installed copy, say)
    int timeoutSeconds = 300;
    bool keep = false;         // keep the run's folder even when the test passes
    bool scripted = true;      // false: real clock and no script (QUILLOMAR_SCRIPT unset)
    int terminateAfterMs = 0;  // > 0: SIGTERM after that much real time
    std::function<void(int pid)> duringRun;
    std::string duringRunWhenTraced;
    int duringRunAfterMs = 0;
    std::string killWhenTraced;  // not empty: SIGKILL once the trace holds it ...
    int killWhenTracedTimes = 1;  // ... this many times
    // Not empty: the program stops itself at that point (platform::StopPoint, e.g.
    // "save prefsUns", between the write and the rename); the stopAtTimes-th time it
    // stops there it is killed (SIGKILL) while stopped, the times before it goes on.
    std::string stopAt;
    int stopAtTimes = 1;

    // Where things are (set by Prepare).
    std::string folder;
    std::string installDir;  // ends without '/'
    std::string deviceRoot;
    std::string userDir;  // the player's folder
    std::string registryPath;
    std::string scriptPath;
    std::string tracePath;

    // Results (set by Start).
    int exitStatus = -1;  // -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, if any
    bool timedOut = false;
    std::string errorOutput;  // its standard error
    int stops = 0;            // the times it stopped at stopAt
    long peakResidentKb = 0;  // the most memory it held at once (its maximum resident set)

    // Writes the player's desktop settings of one who stops the dice by hand, as on the
    // handheld, and has seen the first-game guide: for scripts that press Stop themselves.
    void StopDiceByHand();
    // That, and the slowest game speed in "prefs": the handheld's first-start pace, for
    // scripts timed to it.
    void PlayAsOnTheHandheld();

    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    // Removes the run's folder unless the test failed, keep is set or
    // QUILLOMAR_KEEP_RUNS is in the environment.
    ~ProgramRun();

    // Adds options ("name=value:...") to the caller's ASAN_OPTIONS for this run.
    void AddAsanOptions(const std::string& options);

    // Makes the folders and files of the run; Start calls it when not yet done.
    void Prepare();
    // Runs the program to its end; false when it could not be started.
    bool Start();

    std::vector<std::string> TraceLines() const;
    // Lines whose second word is kind ("form", "select", "sound", "alert", ...).
    std::vector<std::string> TraceLines(const std::string& kind) const;
    // The trace without the ticks: "form 1700 enter", ...
    std::vector<std::string> TraceEvents(const std::string& kind = "") const;

    // A file of the run: the player's folder's, else the install directory's.
    bool HasFile(const std::string& name) const;
    std::string File(const std::string& name) const;  // its bytes, empty when missing
    bool HasInstallFile(const std::string& name) const;  // in the install directory only
    std::string InstallFile(const std::string& name) const;
    bool HasDeviceFile(const std::string& name) const;  // in the device root
    std::string DeviceFile(const std::string& name) const;
    std::string PicturePath(const std::string& name) const;  // a shot named in the script

private:
    bool prepared_ = false;
};

// Reads a whole file; empty when missing.
std::string ReadFileBytes(const std::string& path);

// Every path below dir with its bytes ("/" for a folder): to show that a run changed
// nothing there.
std::map<std::string, std::string> FolderContents(const std::string& dir);
