// The installed game: `cmake --install` into a staging folder, the data made read-only,
// the installed program played, left mid-game and started again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

// Read-only for everyone, root included (the immutable flag where the file system has
// it): what a system-wide installation is to a player.
void SetReadOnly(const std::string& dir, bool on) {
    std::vector<fs::path> paths = {dir};
    for (const auto& entry : fs::recursive_directory_iterator(dir)) paths.push_back(entry.path());
    for (const fs::path& path : paths) {
        bool folder = fs::is_directory(path);
        if (!on) chmod(path.c_str(), folder ? 0755 : 0644);
        int fd = open(path.c_str(), O_RDONLY | (folder ? O_DIRECTORY : 0));
        int flags = 0;
        if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) close(fd);
        if (on) chmod(path.c_str(), folder ? 0555 : 0444);
    }
}

class StagedInstall : public ::testing::Test {
protected:
    void SetUp() override {
        stage = std::string(QUILLOMAR_TEST_OUTPUT) + "/stage-" + std::to_string(getpid());
        fs::remove_all(stage);
        std::string command = "DESTDIR='" + stage + "' cmake --install '" QUILLOMAR_BUILD_DIR
                              "' --prefix /usr >'" + stage + ".log' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(stage + ".log");
        data = stage + "/usr/share/games/quillomar";
    }
    void TearDown() override {
        if (fs::exists(data)) SetReadOnly(data, false);
        if (!HasFailure()) {
            fs::remove_all(stage);
            fs::remove(stage + ".log");
        }
    }
    // A run of the installed program as a player starts it: no store, no data folder
    // named, the player's folder under a home of its own.
    void Installed(ProgramRun& run, const std::string& home) {
        run.program = stage + "/usr/games/quillomar";
        run.copyData = false;
        run.environment = {{"QUILLOMAR_REGISTRY", ""},
                           {"QUILLOMAR_USER_DIR", ""},
                           {"HOME", home},
                           {"XDG_DATA_HOME", ""},
                           {"XDG_CONFIG_HOME", ""}};
    }
    std::string stage;
    std::string data;
};

TEST_F(StagedInstall, PutsEachFileInItsPlace) {
    for (const char* file :
         {"usr/games/quillomar", "usr/share/games/quillomar/frm.rr",
          "usr/share/games/quillomar/bmps", "usr/share/games/quillomar/icon",
          "usr/share/applications/io.github.vantrel.Quillomar.desktop",
          "usr/share/metainfo/io.github.vantrel.Quillomar.metainfo.xml",
          "usr/share/man/man6/quillomar.6.gz", "usr/share/icons/hicolor/scalable/apps/quillomar.svg",
          "usr/share/icons/hicolor/16x16/apps/quillomar.png",
          "usr/share/icons/hicolor/32x32/apps/quillomar.png",
          "usr/share/icons/hicolor/48x48/apps/quillomar.png",
          "usr/share/icons/hicolor/64x64/apps/quillomar.png",
          "usr/share/icons/hicolor/128x128/apps/quillomar.png",
          "usr/share/icons/hicolor/256x256/apps/quillomar.png"})
        EXPECT_TRUE(fs::is_regular_file(stage + "/" + file)) << file;
    bool driver = false;
    for (const auto& entry : fs::recursive_directory_iterator(stage + "/usr/lib"))
        driver = driver || entry.path().filename() == "libwakelet.so";
    EXPECT_TRUE(driver);
    // Only the builder's files: nothing a game played in the build folder left there.
    for (const char* left : {"prefs", "prefsUns", "89", ".stamp", "icons"})
        EXPECT_FALSE(fs::exists(data + "/" + left)) << left;
}

// The installed program finds its data by itself, plays from a read-only data folder,
// keeps the game in the player's folder and continues it after a restart.
TEST_F(StagedInstall, TheInstalledGameIsLeftMidGameAndContinued) {
    const std::string home = stage + "/home";
    const std::string player = home + "/.local/share/quillomar";
    SetReadOnly(data, true);
    std::map<std::string, std::string> before = FolderContents(stage + "/usr");

    const std::string toMenu = "seed 4\nwait 5000\ntap 120 200\nwait 1500\n";
    ProgramRun first;
    Installed(first, home);
    first.script = toMenu +
                   "tap 120 103\nwait 1500\ntap 109 100\nwait 300\ntype Ann\nwait 300\n"
                   "tap 109 129\nwait 300\ntype Bob\nwait 300\ntap 174 217\nwait 3000\n"
                   "tap 215 41\nwait 300\ntap 215 41\nwait 2500\ntap 44 85\nwait 400\n"
                   "shot left.png\nquit\n";
    ASSERT_TRUE(first.Start());
    ASSERT_EQ(first.exitStatus, 0) << first.errorOutput;
    EXPECT_EQ(first.TraceEvents("score").size(), 1u) << first.errorOutput;
    EXPECT_TRUE(fs::is_regular_file(player + "/prefs"));
    EXPECT_TRUE(fs::is_regular_file(player + "/prefsUns"));

    ProgramRun second;
    Installed(second, home);
    second.script = toMenu + "tap 120 67\nwait 2500\nshot continued.png\nquit\n";
    ASSERT_TRUE(second.Start());
    ASSERT_EQ(second.exitStatus, 0) << second.errorOutput;
    std::vector<std::string> forms = second.TraceEvents("form");
    EXPECT_NE(std::find(forms.begin(), forms.end(), "form 1000 enter"), forms.end());
    Picture left, continued;
    ASSERT_TRUE(ReadPicture(first.PicturePath("left.png"), left));
    ASSERT_TRUE(ReadPicture(second.PicturePath("continued.png"), continued));
    for (int y = 0; y < 296; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(left.At(x, y), continued.At(x, y)) << "the same sheet, at " << x << "," << y;

    EXPECT_EQ(FolderContents(stage + "/usr"), before) << "nothing was written into the installation";
    EXPECT_TRUE(first.errorOutput.empty()) << first.errorOutput;
}

// It is the installed data the installed program reads, not the build's: without the
// installed forms it refuses to start.
TEST_F(StagedInstall, TheInstalledProgramReadsTheInstalledData) {
    fs::remove(data + "/frm.rr");
    ProgramRun run;
    Installed(run, stage + "/home");
    run.script = "wait 100\nquit\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 6) << run.errorOutput;
    EXPECT_NE(run.errorOutput.find("/frm.rr cannot be read (it is missing)"), std::string::npos)
        << run.errorOutput;
    std::vector<std::string> events = run.TraceEvents();
    EXPECT_EQ(std::find(events.begin(), events.end(), "main loop"), events.end());
}

// The installed program loads the driver installed beside it, not the build's: the
// libraries it has mapped while it runs say from where.
TEST_F(StagedInstall, TheInstalledProgramLoadsTheInstalledDriver) {
    ProgramRun run;
    Installed(run, stage + "/home");
    run.environment.push_back({"QUILLOMAR_DRIVER", ""});
    // Paced, so that the program is still running when its libraries are looked at; it
    // is then asked to stop.
    run.environment.push_back({"QUILLOMAR_SCRIPT_PACE", "1"});
    run.script = "wait 600000\n";
    run.duringRunWhenTraced = "main loop";
    std::vector<std::string> drivers;
    run.duringRun = [&drivers](int pid) {
        std::istringstream maps(ReadFileBytes("/proc/" + std::to_string(pid) + "/maps"));
        std::string line;
        while (std::getline(maps, line)) {
            const size_t path = line.find('/');
            if (path != std::string::npos && line.ends_with("/libwakelet.so") &&
                std::find(drivers.begin(), drivers.end(), line.substr(path)) == drivers.end())
                drivers.push_back(line.substr(path));
        }
        kill(pid, SIGTERM);
    };
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    ASSERT_EQ(drivers.size(), 1u) << "one driver mapped";
    EXPECT_EQ(fs::canonical(drivers[0]).string().rfind(fs::canonical(stage).string() + "/usr/lib/", 0), 0u)
        << drivers[0];
}

}  // namespace
