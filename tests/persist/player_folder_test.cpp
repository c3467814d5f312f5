// The player's folder in whole-program runs: what goes there, what is taken over from
// the data folder, what a folder that cannot be written gives, and the lock it holds
// when there is no device root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "persist/prefs.h"
#include "platform/named_mutex.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

const char* const ToMenu = "seed 7\nwait 5000\ntap 120 200\nwait 1500\n";

bool Traced(const ProgramRun& run, const std::string& event) {
    std::vector<std::string> events = run.TraceEvents();
    return std::find(events.begin(), events.end(), event) != events.end();
}

std::string PrefsWithSpeed(char speed) {
    std::string prefs(persist::PreferencesSize, '\0');
    prefs[4] = 3;
    prefs[7] = speed;
    return prefs;
}

// A folder made read-only for whoever runs the test, root included: root writes
// through the mode bits, not through an immutable folder.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& dir) : dir_(dir) {
        fs::create_directories(dir);
        chmod(dir.c_str(), 0500);
        if (geteuid() == 0) SetImmutable(true);
    }
    ~ReadOnlyFolder() {
        if (immutable_) SetImmutable(false);
        chmod(dir_.c_str(), 0700);
    }
    bool Holds() const { return access(dir_.c_str(), W_OK) != 0 || immutable_; }

private:
    void SetImmutable(bool on) {
        int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
        }
        close(fd);
    }
    std::string dir_;
    bool immutable_ = false;
};

}  // namespace

// The saved files go to the player's folder, made with its parents and closed to
// others; the data folder is left exactly as it was.
TEST(PlayerFolder, TheSavedFilesGoThereAndTheDataFolderIsOnlyRead) {
    ProgramRun run;
    run.Prepare();
    const std::string folder = run.folder + "/home/.local/share/quillomar";
    run.environment = {{"QUILLOMAR_USER_DIR", ""}, {"XDG_DATA_HOME", ""},
                       {"HOME", run.folder + "/home"}};
    // the speed changed in the options, then a tap on the table's roll
    run.script = std::string(ToMenu) + "tap 120 139\nwait 1500\ntap 148 154\nwait 200\n" +
                 "tap 72 268\nwait 1500\nquit\n";
    std::map<std::string, std::string> before = FolderContents(run.installDir);
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(FolderContents(run.installDir), before);
    EXPECT_EQ(fs::file_size(folder + "/prefs"), persist::PreferencesSize);
    EXPECT_EQ(fs::file_size(folder + "/prefsUns"), persist::SavedGameSize);
    EXPECT_EQ(ReadFileBytes(folder + "/prefs")[7], 8);
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(run.errorOutput.empty()) << run.errorOutput;
}

// A player with no files yet takes over those a game played from the data folder
// left there, once; a player's own files are never replaced by them.
TEST(PlayerFolder, TheDataFoldersFilesAreTakenOverOnlyByAPlayerWithNone) {
    struct Case {
        const char* what;
        bool playerHasFiles;
        char speedAfter;
    };
    const Case cases[] = {{"new player", false, 6}, {"player with files", true, 4}};
    for (const Case& c : cases) {
        ProgramRun run;
        run.script = "seed 1\nwait 2000\nquit\n";
        run.installFiles = {{"prefs", PrefsWithSpeed(6)}};
        if (c.playerHasFiles) run.userFiles = {{"prefs", PrefsWithSpeed(4)}};
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(run.exitStatus, 0) << c.what << "\n" << run.errorOutput;
        std::string prefs = ReadFileBytes(run.userDir + "/prefs");
        ASSERT_EQ(prefs.size(), persist::PreferencesSize) << c.what;
        EXPECT_EQ(prefs[7], c.speedAfter) << c.what;
        EXPECT_EQ(run.InstallFile("prefs"), PrefsWithSpeed(6)) << c.what << ": data folder as it was";
        EXPECT_TRUE(fs::exists(run.userDir + "/prefsUns")) << c.what;
    }
}

// A folder that cannot be used is said at start-up; the game is played all the same,
// and the end that cannot save says so and fails its exit status.
TEST(PlayerFolder, AFolderThatCannotBeWrittenIsSaidAndFailsTheExit) {
    struct Case {
        const char* what;
    };
    const Case cases[] = {{"read-only folder"}};
    for (const Case& c : cases) {
        ProgramRun run;
        run.script = std::string(ToMenu) + "quit\n";
        run.Prepare();
        ReadOnlyFolder readOnly(run.userDir);
        if (!readOnly.Holds()) GTEST_SKIP() << "this file system cannot make a folder read-only";
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(run.exitStatus, 4) << c.what << "\n" << run.errorOutput;
        EXPECT_TRUE(Traced(run, "main loop")) << c.what;
        const std::string start = "quillomar: cannot keep saved games in " + run.userDir + ": ";
        const std::string end = "quillomar: could not save the game in " + run.userDir + ": ";
        EXPECT_EQ(run.errorOutput.find(start), 0u) << c.what << "\n" << run.errorOutput;
        EXPECT_NE(run.errorOutput.find(end), std::string::npos) << c.what << "\n" << run.errorOutput;
        EXPECT_EQ(std::count(run.errorOutput.begin(), run.errorOutput.end(), '\n'), 2)
            << c.what << "\n" << run.errorOutput;
    }
}

// The player's folder is used only when it is a private folder of this user: anything
// else (a file, a folder open to others, another user's folder, "/") is refused with
// one line and status 4 before anything in it is written or removed, root included.
TEST(PlayerFolder, AFolderThatIsNotPrivatelyOursIsRefusedBeforeAnythingIsTouched) {
    struct Case {
        const char* what;
        std::string dir;  // empty: the run's own folder
        const char* problem;
    };
    const Case cases[] = {
        {"a file in its place", "", "not a directory"},
        {"a folder open to others", "", "the folder is open to other users"},
        {"another user's folder", "", "the folder belongs to another user"},
        {"the root folder", "/", geteuid() == 0 ? "the folder is open to other users"
                                                : "the folder belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.script = std::string(ToMenu) + "quit\n";
        run.Prepare();
        std::string dir = c.dir.empty() ? run.userDir : c.dir;
        if (c.dir.empty() && std::string(c.what) == "a file in its place") {
            std::ofstream(run.userDir) << "not a folder";
        } else if (c.dir.empty()) {
            fs::create_directories(run.userDir);
            // What a kill left and a save, which must stay as they are.
            std::ofstream(run.userDir + "/prefs") << PrefsWithSpeed(6);
            std::ofstream(run.userDir + "/prefs.Ab12Cd") << "planted";
            bool other = std::string(c.what) == "another user's folder";
            if (other && geteuid() != 0) continue;  // only root can give a folder away
            chmod(run.userDir.c_str(), other ? 0700 : 0755);
            if (other) {
                ASSERT_EQ(chown(run.userDir.c_str(), 65534, 65534), 0);
            }
        }
        run.environment = {{"QUILLOMAR_USER_DIR", dir}};
        const bool folder = c.dir.empty() && fs::is_directory(dir);
        auto before = folder ? FolderContents(dir) : std::map<std::string, std::string>{};
        const bool rootHadPrefs = fs::exists("/prefs");
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(run.exitStatus, 4) << run.errorOutput;
        EXPECT_EQ(run.errorOutput, "quillomar: the player's folder " + dir + " is refused: " +
                                       c.problem +
                                       (std::string(c.problem).find("open") != std::string::npos
                                            ? " (its mode must be 0700)"
                                            : "") +
                                       "\n");
        EXPECT_FALSE(Traced(run, "main loop"));
        if (folder) {
            EXPECT_EQ(FolderContents(dir), before);
        }
        if (dir == "/") {
            EXPECT_EQ(fs::exists("/prefs"), rootHadPrefs);
            EXPECT_FALSE(fs::exists("/Vantrel_Quillomar.lock"));
        }
        if (c.dir.empty()) chown(run.userDir.c_str(), geteuid(), getegid());
    }
}

// One writer per player's folder: a second copy on the same folder, with a device root
// of its own (another runtime folder), finds the first through the folder's lock, says
// so and ends before its main loop; the first plays on and saves.
TEST(PlayerFolder, ASecondCopyWithAnotherDeviceRootFindsTheFirstThroughTheFolder) {
    ProgramRun first;
    first.scripted = false;
    first.terminateAfterMs = 4000;
    ProgramRun second;
    second.script = "wait 100\nquit\n";
    second.Prepare();
    first.Prepare();
    second.environment = {{"QUILLOMAR_USER_DIR", first.userDir},
                          {"XDG_RUNTIME_DIR", second.folder}};
    ASSERT_NE(second.deviceRoot, first.deviceRoot);
    first.duringRunWhenTraced = "main loop";
    first.duringRunAfterMs = 300;
    first.duringRun = [&second](int) { second.Start(); };
    ASSERT_TRUE(first.Start());
    EXPECT_EQ(second.exitStatus, 0) << second.errorOutput;
    EXPECT_NE(second.errorOutput.find("quillomar: already running"), std::string::npos)
        << second.errorOutput;
    EXPECT_FALSE(Traced(second, "main loop"));
    EXPECT_EQ(first.exitStatus, 0) << first.errorOutput;
    EXPECT_TRUE(Traced(first, "main loop"));
    EXPECT_TRUE(fs::exists(first.userDir + "/prefs"));
    EXPECT_TRUE(fs::exists(first.userDir + "/prefsUns"));
}

// With no usable device root the single-copy lock lives in the player's folder: a
// copy started while it is held ends before its main loop, one started after runs.
TEST(PlayerFolder, WithoutADeviceRootTheLockIsThePlayersFolders) {
    ProgramRun held;
    held.script = "wait 100\nquit\n";
    held.Prepare();
    const std::string notAFolder = held.folder + "/device-file";
    std::ofstream(notAFolder) << "x";
    held.environment = {{"QUILLOMAR_DEVICE_ROOT", notAFolder}};
    ProgramRun free;
    free.script = held.script;
    free.Prepare();
    free.environment = {{"QUILLOMAR_DEVICE_ROOT", notAFolder}, {"QUILLOMAR_USER_DIR", held.userDir}};

    const char* root = std::getenv("QUILLOMAR_DEVICE_ROOT");
    const char* user = std::getenv("QUILLOMAR_USER_DIR");
    std::string rootBefore = root ? root : "", userBefore = user ? user : "";
    setenv("QUILLOMAR_DEVICE_ROOT", notAFolder.c_str(), 1);
    setenv("QUILLOMAR_USER_DIR", held.userDir.c_str(), 1);
    bool exists = false;
    platform::NamedMutex* lock = platform::CreateNamedMutex("Vantrel Quillomar", exists);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(fs::exists(held.userDir + "/Vantrel_Quillomar.lock"));
    ASSERT_TRUE(held.Start());
    platform::ReleaseNamedMutex(lock);
    root ? setenv("QUILLOMAR_DEVICE_ROOT", rootBefore.c_str(), 1) : unsetenv("QUILLOMAR_DEVICE_ROOT");
    user ? setenv("QUILLOMAR_USER_DIR", userBefore.c_str(), 1) : unsetenv("QUILLOMAR_USER_DIR");
    EXPECT_EQ(held.exitStatus, 0) << held.errorOutput;
    EXPECT_FALSE(Traced(held, "main loop"));

    ASSERT_TRUE(free.Start());
    EXPECT_EQ(free.exitStatus, 0) << free.errorOutput;
    EXPECT_TRUE(Traced(free, "main loop"));
}

// The options are saved as soon as OK takes them: a kill right after loses nothing.
TEST(PlayerFolder, OptionsTakenByOkSurviveAKill) {
    ProgramRun run;
    run.script = std::string(ToMenu) + "tap 120 139\nwait 1500\ntap 148 154\nwait 200\n" +
                 "tap 90 200\nwait 200\ntap 72 268\nwait 3600000\n";
    run.killWhenTraced = "autosave done";
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.signal, SIGKILL) << run.errorOutput;
    std::string prefs = ReadFileBytes(run.userDir + "/prefs");
    ASSERT_EQ(prefs.size(), persist::PreferencesSize);
    EXPECT_EQ(prefs[4], 0);  // volume off
    EXPECT_EQ(prefs[7], 8);  // fastest
}

// A FIFO in the place of every data file but the two the game cannot start without
// blocks nothing: the game is played (pictures, sounds, the rolling sound's click,
// fonts, tips) and ends in order. In the place of "frm.rr" or "bmps" it ends the start
// with one line and status 6.
TEST(PlayerFolder, FifosInPlaceOfDataFilesBlockNothing) {
    const std::string play = "seed 3\nwait 4000\nkey space\nwait 600\n"
                             "key f1\nwait 1000\nkey escape\nwait 1000\n"
                             "key down\nkey return\nwait 1500\n"
                             "key shift+tab\nkey shift+tab\nkey return\nwait 1500\n"
                             "key tab\nkey tab\nkey A\nkey n\nkey n\nkey return\nwait 2500\n"
                             "key space\nwait 2500\nkey space\nwait 3000\nquit\n";
    {
        ProgramRun run;
        run.script = play;
        run.timeoutSeconds = 120;
        run.Prepare();
        int fifos = 0;
        for (const auto& entry : fs::directory_iterator(run.installDir)) {
            const std::string name = entry.path().filename();
            if (!entry.is_regular_file() || name == "frm.rr" || name == "bmps") continue;
            fs::remove(entry.path());
            ASSERT_EQ(mkfifo(entry.path().c_str(), 0600), 0);
            ++fifos;
        }
        EXPECT_GT(fifos, 60);
        ASSERT_TRUE(run.Start());
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
        EXPECT_TRUE(Traced(run, "form 1000 enter")) << "the game table was reached";
        EXPECT_TRUE(Traced(run, "form 5900 enter")) << "and the tips";
        // An optional file switches its piece off with one line (a sample here; the
        // streamed sounds in StreamerFiles, the wave-out of these runs is not open).
        EXPECT_NE(run.errorOutput.find("quillomar: the sound " + run.installDir +
                                       "/80 cannot be loaded; it stays silent\n"),
                  std::string::npos)
            << run.errorOutput;
        EXPECT_TRUE(Traced(run, "shutdown done"));
    }
    for (const char* needed : {"frm.rr", "bmps"}) {
        SCOPED_TRACE(needed);
        ProgramRun run;
        run.script = play;
        run.timeoutSeconds = 60;
        run.Prepare();
        const std::string path = run.installDir + "/" + needed;
        fs::remove(path);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        ASSERT_TRUE(run.Start());
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 6);
        EXPECT_NE(run.errorOutput.find("quillomar: cannot start: the data file " + path +
                                       " cannot be read (it is not a regular file)\n"),
                  std::string::npos)
            << run.errorOutput;
    }
}

// What an interrupted write of the rolling sound left (its temporary files, and the
// fixed name earlier versions used) goes at the next start; the sound is written
// through a fresh temporary name each time, none left behind.
TEST(PlayerFolder, TheRollingSoundLeavesNoTemporaryFile) {
    ProgramRun run;
    run.script = "seed 3\nwait 4000\nkey space\nwait 600\n"
                 "key down\nkey return\nwait 1500\n"
                 "key shift+tab\nkey shift+tab\nkey return\nwait 1500\n"
                 "key tab\nkey tab\nkey A\nkey n\nkey n\nkey return\nwait 2500\n"
                 "key space\nwait 2500\nkey space\nwait 3000\nquit\n";
    run.userFiles = {{"89.new", "old"}, {"89.Ab12Cd", "old"}};
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_TRUE(Traced(run, "sound 89")) << "the dice landed with their rolling sound";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(run.userDir))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Vantrel_Quillomar.lock", "levels", "prefs", "prefsUns", "settings", "stats"}));
    EXPECT_NE(run.errorOutput.find("removed " + run.userDir + "/89.new"), std::string::npos);
    EXPECT_NE(run.errorOutput.find("removed " + run.userDir + "/89.Ab12Cd"), std::string::npos);
}

// The start-up check writes a byte: a full disk is said at once, not found at the end.
TEST(PlayerFolder, AFullDiskIsSaidAtTheStart) {
    ProgramRun run;
    run.script = std::string(ToMenu) + "quit\n";
    run.Prepare();
    const std::string mount = run.folder + "/full";
    fs::create_directories(mount);
    if (std::system(("mount -t tmpfs -o size=16k tmpfs '" + mount + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string dir = mount + "/quillomar";
    mkdir(dir.c_str(), 0700);
    {
        std::ofstream fill(mount + "/fill", std::ios::binary);
        std::string block(4096, 'x');
        for (int i = 0; i < 64 && fill; ++i) fill << block << std::flush;
    }
    run.environment = {{"QUILLOMAR_USER_DIR", dir}};
    ASSERT_TRUE(run.Start());
    std::system(("umount '" + mount + "'").c_str());
    EXPECT_EQ(run.errorOutput.rfind("quillomar: cannot keep saved games in " + dir +
                                        ": No space left on device\n",
                                    0),
              0u)
        << run.errorOutput;
    EXPECT_EQ(run.exitStatus, 4);
}

// A device root that cannot be used is said once, however often it is looked up.
TEST(PlayerFolder, AnUnusableDeviceRootIsSaidOnce) {
    ProgramRun run;
    run.script = std::string(ToMenu) + "quit\n";
    run.Prepare();
    std::ofstream(run.folder + "/quillomar") << "not a folder";
    run.environment = {{"QUILLOMAR_DEVICE_ROOT", ""}, {"XDG_RUNTIME_DIR", run.folder}};
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.errorOutput,
              run.folder + "/quillomar is not a private directory of this user; not used\n");
}
