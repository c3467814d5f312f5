// The program as a whole: how it starts, fails to start, and ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>

#include "platform/named_mutex.h"
#include "support/picture.h"
#include "support/program_run.h"

namespace {

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const std::vector<std::string> ShutdownOrder = {"shutdown wait", "shutdown save", "shutdown volume",
                                                "shutdown done"};

}  // namespace

// Without the data it cannot start on (no install directory, one naming no folder, no
// "frm.rr" or "bmps") the program ends before its main loop with one line saying what
// is missing and status 6.
TEST(ProgramStart, MissingDataEndsWithOneLineAndStatusSix) {
    struct Case {
        const char* what;
        const char* registry;  // null: the default store naming the install directory
        const char* removed;
        const char* said;
    };
    const Case cases[] = {
        {"store without InstallDir", "[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nFullScreen=0\n",
         nullptr, "gives no usable InstallDir"},
        {"InstallDir under another key", "[\\SOFTWARE\\Apps\\Other]\nInstallDir=/nowhere\n",
         nullptr, "gives no usable InstallDir"},
        {"InstallDir naming no folder",
         "[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=/nowhere/quillomar\n", nullptr,
         "the data folder /nowhere/quillomar/ cannot be read (No such file or directory)"},
        {"no frm.rr", nullptr, "frm.rr", "frm.rr cannot be read (it is missing)"},
        {"no bmps", nullptr, "bmps", "bmps cannot be read (it is missing)"},
    };
    for (const Case& c : cases) {
        ProgramRun run;
        run.script = "wait 100\nquit\n";
        if (c.registry) run.registry = c.registry;
        if (c.removed) run.removeFiles.push_back(c.removed);
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(run.exitStatus, 6) << c.what << "\n" << run.errorOutput;
        EXPECT_EQ(run.errorOutput.rfind("quillomar: cannot start: ", 0), 0u) << c.what << "\n" << run.errorOutput;
        EXPECT_NE(run.errorOutput.find(c.said), std::string::npos) << c.what << "\n" << run.errorOutput;
        EXPECT_EQ(std::count(run.errorOutput.begin(), run.errorOutput.end(), '\n'), 1)
            << c.what << "\n" << run.errorOutput;
        EXPECT_FALSE(run.timedOut) << c.what;
        auto events = run.TraceEvents();
        EXPECT_FALSE(Contains(events, "main loop")) << c.what;
        EXPECT_TRUE(run.TraceLines("form").empty()) << c.what;
        EXPECT_FALSE(run.HasFile("prefs")) << c.what << ": nothing is saved";
    }
}

TEST(ProgramStart, AMissingStoreEndsWithOneLineAndStatusSix) {
    ProgramRun run;
    run.writeRegistry = false;
    run.script = "quit\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 6);
    EXPECT_EQ(run.errorOutput, "quillomar: cannot start: the registry store " + run.registryPath +
                                   " gives no usable InstallDir\n");
    EXPECT_FALSE(Contains(run.TraceEvents(), "main loop"));
}

TEST(ProgramStart, AnUnreadableScriptIsRefused) {
    ProgramRun run;
    run.environment.push_back({"QUILLOMAR_SCRIPT", "/nonexistent/script.txt"});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(run.errorOutput.find("/nonexistent/script.txt"), std::string::npos);
}

// With no display to show a window on, the program says so in one line and fails
// instead of playing unseen.
TEST(ProgramStart, WithoutADisplayItSaysSoAndFails) {
    ProgramRun run;
    run.script = "wait 100\nquit\n";
    run.environment = {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 1) << run.errorOutput;
    const std::string line = "quillomar: cannot open a window: ";
    size_t at = run.errorOutput.find(line);
    ASSERT_NE(at, std::string::npos) << run.errorOutput;
    EXPECT_EQ(run.errorOutput.find('\n', at), run.errorOutput.size() - 1) << run.errorOutput;
    EXPECT_FALSE(Contains(run.TraceEvents(), "main loop"));
}

// A second copy only tells the running one to reset its sound, with ten zero bytes.
TEST(ProgramStart, SecondInstanceWritesTheSignalFileAndEnds) {
    ProgramRun run;
    run.script = "wait 100\nquit\n";
    run.Prepare();
    std::string previous =
        std::getenv("QUILLOMAR_DEVICE_ROOT") ? std::getenv("QUILLOMAR_DEVICE_ROOT") : "";
    setenv("QUILLOMAR_DEVICE_ROOT", run.deviceRoot.c_str(), 1);
    bool exists = false;
    platform::NamedMutex* running = platform::CreateNamedMutex("Vantrel Quillomar", exists);
    ASSERT_NE(running, nullptr);
    ASSERT_FALSE(exists);

    ASSERT_TRUE(run.Start());
    platform::ReleaseNamedMutex(running);
    if (previous.empty()) {
        unsetenv("QUILLOMAR_DEVICE_ROOT");
    } else {
        setenv("QUILLOMAR_DEVICE_ROOT", previous.c_str(), 1);
    }
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.DeviceFile("buf"), std::string(10, '\0'));
    EXPECT_FALSE(Contains(run.TraceEvents(), "main loop"));
    EXPECT_FALSE(run.HasFile("prefs"));
    // Said, not silent; with no window system there is no window to bring forward.
    EXPECT_EQ(run.errorOutput, "quillomar: already running\n");
}

TEST(ProgramStart, SecondInstanceWithoutInstallDirWritesNothing) {
    ProgramRun run;
    run.script = "quit\n";
    run.registry = "[\\SOFTWARE\\Apps\\Vantrel Quillomar]\n";
    run.Prepare();
    setenv("QUILLOMAR_DEVICE_ROOT", run.deviceRoot.c_str(), 1);
    bool exists = false;
    platform::NamedMutex* running = platform::CreateNamedMutex("Vantrel Quillomar", exists);
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(run.Start());
    platform::ReleaseNamedMutex(running);
    unsetenv("QUILLOMAR_DEVICE_ROOT");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_FALSE(run.HasDeviceFile("buf"));
}

// Start, wait, quit: the main loop runs, the first form is the intro, and the
// shutdown runs in full and in order.
TEST(ScriptedRun, StartsWaitsAndQuits) {
    ProgramRun run;
    run.script = "seed 5\nwait 1500\nshot start.png\nquit\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_FALSE(run.timedOut);
    auto events = run.TraceEvents();
    ASSERT_TRUE(Contains(events, "main loop")) << run.errorOutput;
    auto forms = run.TraceEvents("form");
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms.front(), "form 1700 enter");
    std::vector<std::string> shutdown = run.TraceEvents("shutdown");
    EXPECT_EQ(shutdown, ShutdownOrder);
    // The 2000 ms wait passes on the program's own clock before anything is saved.
    auto lines = run.TraceLines("shutdown");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(std::stoul(lines[1]) - std::stoul(lines[0]), 2000u);
    EXPECT_TRUE(run.HasFile("prefs"));
    Picture shot;
    ASSERT_TRUE(ReadPicture(run.PicturePath("start.png"), shot));
    EXPECT_EQ(shot.width, 240);
    EXPECT_EQ(shot.height, 320);
}

// A script that ends with a wait lets that time pass before the program is asked to stop.
TEST(ScriptedRun, AClosingWaitCounts) {
    ProgramRun run;
    run.script = "seed 5\nwait 900\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    auto lines = run.TraceLines("shutdown");
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(std::stoul(lines[0]), 900u);  // "<ticks> shutdown wait"
}

// A press and release closer together than one event fetch still selects the button
// (a touchpad's tap-to-click is that quick).
TEST(ScriptedRun, AQuickTapSelectsAButton) {
    ProgramRun run;
    // Options is not the menu's first button: every button before it asks for the pen
    // too, and must see the same press.
    run.script = "seed 1\nwait 3600\ntap 120 160\nwait 1000\ndown 120 139\nup\nwait 500\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_TRUE(Contains(run.TraceEvents(), "select 1403")) << run.errorOutput;
}

// The same script twice gives the same trace: the run does not depend on the machine.
TEST(ScriptedRun, IsTheSameEveryTime) {
    ProgramRun first;
    first.script = "seed 9\nwait 800\ntap 120 160\nwait 800\nquit\n";
    ProgramRun second;
    second.script = first.script;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_EQ(first.TraceLines(), second.TraceLines());
}

// On the real clock a SIGTERM arrives as a quit and the program ends in order. It is
// sent once start-up is done (however long that takes on a busy machine).
TEST(RealClockRun, TerminationEndsInOrder) {
    ProgramRun run;
    run.scripted = false;
    run.duringRunWhenTraced = "main loop";
    run.duringRunAfterMs = 500;
    run.duringRun = [](int pid) { kill(pid, SIGTERM); };
    run.timeoutSeconds = 120;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("shutdown"), ShutdownOrder);
}
