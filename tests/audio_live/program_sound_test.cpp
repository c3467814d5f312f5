// The real program heard through its output tap: start sound, music, clicks, rolls, resets.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave_out.h"
#include "support/program_run.h"

namespace {

struct Block {
    long ms = 0;
    unsigned long long frame = 0;
    int peak = 0;
};
struct Mark {
    unsigned long long frame = 0;
    std::string text;
};

// The tap file: one line per mixer block, and "mark" lines for what the game started.
struct Tap {
    std::vector<Block> blocks;
    std::vector<Mark> marks;
    bool Load(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            if (line.rfind("mark ", 0) == 0) {
                Mark m;
                std::string word;
                words >> word >> m.frame;
                std::getline(words >> std::ws, m.text);
                marks.push_back(m);
            } else {
                Block b;
                double rms = 0;
                if (words >> b.ms >> b.frame >> b.peak >> rms) blocks.push_back(b);
            }
        }
        return !blocks.empty();
    }
    // Index of the first mark starting with text at or after index from, or -1.
    int Find(const std::string& text, int from = 0) const {
        for (int i = from < 0 ? int(marks.size()) : from; i < int(marks.size()); ++i) {
            if (marks[i].text.rfind(text, 0) == 0) return i;
        }
        return -1;
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const Mark& m : marks) n += m.text.rfind(text, 0) == 0;
        return n;
    }
    // Loudest block that starts within [frame, frame + frames).
    int PeakAfter(unsigned long long frame, unsigned long long frames) const {
        int peak = 0;
        for (const Block& b : blocks) {
            if (b.frame >= frame && b.frame < frame + frames) peak = std::max(peak, b.peak);
        }
        return peak;
    }
};

constexpr unsigned long long Second = 22050;
constexpr unsigned long long BlockFrames = platform::MixerBlockFrames;

// Finds the game started for this run (its device root is in its environment).
pid_t FindGame(const std::string& deviceRoot) {
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    pid_t found = 0;
    while (dirent* entry = readdir(proc)) {
        pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0 || pid == getpid()) continue;
        std::ifstream env("/proc/" + std::string(entry->d_name) + "/environ", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(env)), {});
        if (all.find("QUILLOMAR_DEVICE_ROOT=" + deviceRoot + '\0') != std::string::npos &&
            all.find("QUILLOMAR_AUDIO_TAP=") != std::string::npos) {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

// A run on the real clock in the background, with its tap. It ends (SIGTERM, an orderly
// end) when the test has heard what it waits for, not after a set time: however slowly
// a busy machine runs it, it is not cut short.
struct BackgroundRun {
    ProgramRun run;
    std::string tapPath;
    std::thread thread;
    std::atomic<bool> ended{false};
    explicit BackgroundRun(const std::string& volume = "") {
        run.scripted = false;
        // Only a guard against a program that never ends.
        run.timeoutSeconds = 600;
        run.Prepare();
        if (!volume.empty()) {
            run.registry = "[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=" + run.installDir +
                           "\nVolume=" + volume + "\n";
        }
        tapPath = run.folder + "/tap.txt";
        run.environment.push_back({"QUILLOMAR_AUDIO_TAP", tapPath});
        thread = std::thread([this] {
            run.Start();
            ended = true;
        });
    }
    ~BackgroundRun() {
        if (thread.joinable()) Finish();
    }
    // Waits until the tap shows what heard() looks for; false only when the program
    // ended first (or after ten minutes, a program that hangs).
    bool WaitUntil(const std::function<bool(const Tap&)>& heard) {
        for (int i = 0; i < 12000; ++i) {
            Tap tap;
            tap.Load(tapPath);
            if (heard(tap)) return true;
            if (ended) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Until the menu music has started.
    bool WaitForMusic() {
        return WaitUntil([](const Tap& tap) { return tap.Find("play 7") >= 0; });
    }
    // Until the tap holds this many frames after the first mark starting with text.
    bool WaitForFramesAfter(const std::string& text, unsigned long long frames) {
        return WaitUntil([&](const Tap& tap) {
            const int at = tap.Find(text);
            return at >= 0 && !tap.blocks.empty() &&
                   tap.blocks.back().frame >= tap.marks[at].frame + frames;
        });
    }
    // Asks the game to end in order and waits for it.
    Tap Finish() {
        if (pid_t pid = FindGame(run.deviceRoot); pid > 0) kill(pid, SIGTERM);
        thread.join();
        Tap tap;
        tap.Load(tapPath);
        return tap;
    }
};

TEST(ProgramSound, StartSoundAndMusicAfterASilentIntro) {
    BackgroundRun game;
    ASSERT_TRUE(game.WaitForFramesAfter("sound 85", 3 * Second));
    Tap tap = game.Finish();
    EXPECT_EQ(game.run.exitStatus, 0) << game.run.errorOutput;
    int music = tap.Find("play 7");
    int welcome = tap.Find("sound 85");
    ASSERT_GE(music, 0);
    ASSERT_GE(welcome, 0);
    EXPECT_EQ(tap.Find("play 6", welcome), welcome + 1) << "the welcome plays on channel 6";
    EXPECT_LT(music, welcome) << "the music starts as the intro closes, before the start screen";
    // Nothing sounds before the first sound is started.
    EXPECT_EQ(tap.PeakAfter(0, tap.marks[0].frame), 0);
    // The welcome and the music are heard right after they start, and the music goes on.
    EXPECT_GT(tap.PeakAfter(tap.marks[welcome].frame, Second / 2), 3000);
    ASSERT_GT(tap.blocks.back().frame, tap.marks[welcome].frame + 2 * Second);
    EXPECT_EQ(tap.Count("pause 7"), 1) << "paused once, at exit";
    // Until the exit pauses it (however late that comes on a loaded machine), the music
    // never falls silent.
    const int pause = tap.Find("pause 7");
    const unsigned long long paused = pause >= 0 ? tap.marks[pause].frame : ~0ULL;
    for (const Block& b : tap.blocks) {
        if (b.frame > tap.marks[welcome].frame + Second / 4 && b.frame + BlockFrames < paused) {
            ASSERT_GT(b.peak, 0) << "silence at frame " << b.frame << " while the music plays";
        }
    }
    EXPECT_EQ(tap.Count("reset"), 0);
}

// The player's own device volume: the game's levels scale to it, so the same music at
// the same level plays at a quarter when the device starts at a quarter.
TEST(ProgramSound, LevelsFollowTheStartingDeviceVolume) {
    BackgroundRun full;
    BackgroundRun quarter("0x40004000");
    ASSERT_TRUE(full.WaitForFramesAfter("play 7", 3 * Second));
    ASSERT_TRUE(quarter.WaitForFramesAfter("play 7", 3 * Second));
    Tap a = full.Finish(), b = quarter.Finish();
    EXPECT_EQ(full.run.exitStatus, 0);
    EXPECT_EQ(quarter.run.exitStatus, 0);
    int ma = a.Find("play 7"), mb = b.Find("play 7");
    ASSERT_GE(ma, 0);
    ASSERT_GE(mb, 0);
    double peakFull = a.PeakAfter(a.marks[ma].frame, 2 * Second);
    double peakQuarter = b.PeakAfter(b.marks[mb].frame, 2 * Second);
    ASSERT_GT(peakFull, 1000);
    EXPECT_NEAR(peakQuarter / peakFull, 0.25, 0.03);
}

TEST(ProgramSound, ScriptedGameClicksRollsScoresAndPausesTheMusic) {
    // Button centres from the form layouts.
    auto centre = [](int form, int id) {
        std::ifstream in(std::string(QUILLOMAR_SOURCE_DIR) + "/assets/forms/" +
                         std::to_string(form) + ".form");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string kind;
            int object = 0, x = 0, y = 0, w = 0, h = 0;
            if ((words >> kind) && (kind == "control" || kind == "field") &&
                (words >> object >> x >> y >> w >> h) && object == id) {
                return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
            }
        }
        return std::string("0 0");
    };
    std::string script = "seed 5\nwait 5000\ntap 120 160\nwait 2000\n";
    script += "tap " + centre(1400, 1402) + "\nwait 1500\n";
    script += "tap " + centre(1200, 1230) + "\nwait 300\ntype Ann\nwait 300\n";
    script += "tap " + centre(1200, 1231) + "\nwait 300\ntype Bob\nwait 300\n";
    script += "tap " + centre(1200, 1201) + "\nwait 3000\n";
    script += "tap " + centre(1000, 1006) + "\nwait 300\n";
    script += "tap " + centre(1000, 1007) + "\nwait 2500\n";
    script += "tap " + centre(1000, 1010) + "\nwait 400\n";
    script += "tap " + centre(1000, 1008) + "\nwait 1500\n";
    ProgramRun run;
    run.script = script;
    run.Prepare();
    std::string tapPath = run.folder + "/tap.txt";
    run.environment.push_back({"QUILLOMAR_AUDIO_TAP", tapPath});
    // The script keeps step with real time, so that the tap hears each moment.
    run.environment.push_back({"QUILLOMAR_SCRIPT_PACE", "1"});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    Tap tap;
    ASSERT_TRUE(tap.Load(tapPath));

    // In the order of the game: music, welcome, clicks, the table pausing the music,
    // the rolling sound of the landing, then the combination's sound.
    int music = tap.Find("play 7");
    int welcome = tap.Find("sound 85", music);
    int click = tap.Find("sound 87", welcome);
    int pause = tap.Find("pause 7", click);
    int roll = tap.Find("sound 89", pause);
    int rollStream = tap.Find("stream", roll);
    int score = -1;
    for (const char* s : {"sound 80", "sound 81", "sound 82"}) {
        int at = tap.Find(s, roll);
        if (at >= 0 && (score < 0 || at < score)) score = at;
    }
    ASSERT_GE(music, 0);
    ASSERT_GE(welcome, 0);
    ASSERT_GE(click, 0);
    ASSERT_GE(pause, 0);
    ASSERT_GE(roll, 0);
    ASSERT_GE(rollStream, 0);
    ASSERT_GE(score, 0);
    EXPECT_NE(tap.marks[rollStream].text.find("/89"), std::string::npos);
    // Each streamed click is taken by the streamer and heard.
    int clickStream = tap.Find("stream", click);
    ASSERT_GE(clickStream, 0);
    EXPECT_NE(tap.marks[clickStream].text.find("/87"), std::string::npos);
    EXPECT_GT(tap.PeakAfter(tap.marks[clickStream].frame, Second / 2), 1000);
    EXPECT_GT(tap.PeakAfter(tap.marks[rollStream].frame, Second / 2), 1000);
    EXPECT_GT(tap.PeakAfter(tap.marks[score].frame, Second / 2), 1000);
    // The music plays without a gap from its start until the table opens, and is
    // silent afterwards: between the table opening and the first roll nothing sounds.
    for (const Block& b : tap.blocks) {
        if (b.frame > tap.marks[music].frame + Second / 4 &&
            b.frame + 2048 < tap.marks[pause].frame) {
            ASSERT_GT(b.peak, 0) << "gap in the music at frame " << b.frame;
        }
    }
    int quiet = 0;
    for (const Block& b : tap.blocks) {
        if (b.frame > tap.marks[pause].frame + Second / 2 && b.frame < tap.marks[roll].frame) {
            quiet += b.peak == 0;
        }
    }
    EXPECT_GT(quiet, 10) << "the music went on after the table opened";
    // The trace saw the same sounds.
    std::vector<std::string> sounds = run.TraceEvents("sound");
    EXPECT_GE(sounds.size(), 5u);
}

TEST(ProgramSound, SecondStartResetsTheRunningGameOnce) {
    BackgroundRun game;
    ASSERT_TRUE(game.WaitForMusic());
    std::string command = "QUILLOMAR_REGISTRY='" + game.run.registryPath +
                          "' QUILLOMAR_DEVICE_ROOT='" + game.run.deviceRoot +
                          "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" QUILLOMAR_BINARY "'";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(game.WaitForFramesAfter("reset", Second * 3 / 2)) << "no reset heard";
    Tap tap = game.Finish();
    EXPECT_EQ(game.run.exitStatus, 0) << "the first game ends in order: " << game.run.errorOutput;
    EXPECT_EQ(tap.Count("reset"), 1);
    int reset = tap.Find("reset");
    ASSERT_GE(reset, 0);
    // The first game went on: the music is still heard after the reset.
    EXPECT_GT(tap.PeakAfter(tap.marks[reset].frame + Second / 4, Second), 1000);
    EXPECT_FALSE(game.run.HasDeviceFile("buf"));
}

TEST(ProgramSound, PowerCycleResetsTheStreamOnce) {
    BackgroundRun game;
    ASSERT_TRUE(game.WaitForMusic());
    pid_t pid = FindGame(game.run.deviceRoot);
    ASSERT_GT(pid, 0);
    Tap before;
    before.Load(game.tapPath);
    ASSERT_EQ(kill(pid, SIGUSR1), 0);
    EXPECT_TRUE(game.WaitForFramesAfter("reset", Second / 4)) << "no reset heard";
    Tap tap = game.Finish();
    EXPECT_EQ(game.run.exitStatus, 0) << game.run.errorOutput;
    ASSERT_EQ(tap.Count("reset"), 1);
    // Noticed by the driver's one-second poll and taken by the streamer soon after; the
    // delay is reported, not asserted (it is real time).
    unsigned long long signalled = before.blocks.empty() ? 0 : before.blocks.back().frame;
    unsigned long long reset = tap.marks[tap.Find("reset")].frame;
    EXPECT_GE(reset, signalled);
    ::testing::Test::RecordProperty("reset_delay_ms", int((reset - signalled) * 1000 / Second));
}

}  // namespace
