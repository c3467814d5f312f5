// The menu music through a real sound server, recorded: a PulseAudio server of the test's
// own with a null sink, the game playing to it, parec recording its monitor. What is
// judged does not depend on how busy the machine is: the music arrives, at its level and
// its pitch, and what our mixer made (its output tap) has no gap and no step that the
// tune does not have itself. Gaps the server leaves when the game is kept waiting are
// measured under load by scripts/sound-under-load.sh (the RecordedMenuUnderLoad case),
// which prints its figures and judges nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"

namespace {

constexpr int Rate = 22050;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// A child process with extra environment; standard output and error go to files.
pid_t Spawn(const std::vector<std::string>& argv,
            const std::vector<std::pair<std::string, std::string>>& environment,
            const std::string& outPath, const std::string& errPath) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void Stop(pid_t& pid, int signal) {
    if (pid <= 0) return;
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
}

// A PulseAudio server of our own: its own runtime folder and socket, one null sink at the
// game's rate, nothing of the machine's sound set-up touched.
struct SoundServer {
    std::string folder;
    std::string socket;
    pid_t pid = 0;
    std::string failure;

    std::vector<std::pair<std::string, std::string>> Environment() const {
        return {{"PULSE_SERVER", "unix:" + socket},
                {"XDG_RUNTIME_DIR", folder},
                {"PULSE_RUNTIME_PATH", folder + "/pulse"},
                {"HOME", folder}};
    }

    bool Start() {
        char pattern[] = "/tmp/quillomar-sound-XXXXXX";
        if (!mkdtemp(pattern)) {
            failure = "no private runtime folder";
            return false;
        }
        folder = pattern;
        mkdir((folder + "/pulse").c_str(), 0700);
        socket = folder + "/pulse/native";
        pid = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                     "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr",
                     "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                     "--load=module-null-sink sink_name=quillomar rate=22050 channels=2 "
                     "format=s16le"},
                    Environment(), folder + "/server.out", folder + "/server.err");
        // Ready once a client can talk to it (a minute at most, however busy the machine).
        for (int i = 0; i < 600; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                failure = "pulseaudio ended at once: " + ReadFileBytes(folder + "/server.err");
                return false;
            }
            pid_t probe = Spawn({"pactl", "info"}, Environment(), folder + "/probe.out",
                                folder + "/probe.err");
            int probeStatus = 0;
            waitpid(probe, &probeStatus, 0);
            if (WIFEXITED(probeStatus) && WEXITSTATUS(probeStatus) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        failure = "pulseaudio did not answer within a minute: " + ReadFileBytes(folder + "/server.err");
        return false;
    }

    ~SoundServer() {
        Stop(pid, SIGTERM);
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
    }
};

// One busy loop per core, for as long as the object lives.
struct BusyCores {
    std::vector<pid_t> loops;
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) loops.push_back(pid);
        }
    }
    ~BusyCores() {
        for (pid_t& pid : loops) Stop(pid, SIGKILL);
    }
};

std::vector<int16_t> Samples(const std::string& bytes, size_t skip = 0) {
    std::vector<int16_t> out;
    for (size_t i = skip; i + 1 < bytes.size(); i += 2)
        out.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    return out;
}

int LargestStep(const std::vector<int16_t>& s, size_t stride = 1) {
    int largest = 0;
    for (size_t i = stride; i < s.size(); ++i)
        largest = std::max(largest, std::abs(int(s[i]) - int(s[i - stride])));
    return largest;
}

// Sign changes of a channel, passing through a band of +-64 (so rounding near zero
// counts for nothing): twice the frequency, over a stretch of the music.
size_t Crossings(const std::vector<int16_t>& s, size_t from, size_t to, size_t stride) {
    size_t count = 0;
    int side = 0;
    for (size_t i = from; i < to && i < s.size(); i += stride) {
        const int now = s[i] >= 64 ? 1 : s[i] <= -64 ? -1 : 0;
        if (now != 0 && side != 0 && now != side) ++count;
        if (now != 0) side = now;
    }
    return count;
}

// The output tap file: one line per mixer block and the game's marks.
struct TapFile {
    struct Block {
        uint64_t frame = 0;
        int peak = 0;
        double rms = 0;
        int step = 0;
        size_t zeroRun = 0;
    };
    std::vector<Block> blocks;
    std::vector<std::pair<uint64_t, std::string>> marks;

    void Load(const std::string& path) {
        std::istringstream in(ReadFileBytes(path));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            if (line.rfind("mark ", 0) == 0) {
                std::string word, text;
                uint64_t frame = 0;
                words >> word >> frame;
                std::getline(words >> std::ws, text);
                marks.push_back({frame, text});
                continue;
            }
            long ms = 0;
            Block b;
            if (words >> ms >> b.frame >> b.peak >> b.rms >> b.step >> b.zeroRun) blocks.push_back(b);
        }
    }
    // The first frame of the block that starts where a mark's sound starts: the block
    // after the mark (a sound starts at the beginning of a block).
    uint64_t StartOf(const std::string& text) const {
        for (const auto& [frame, what] : marks) {
            if (what != text) continue;
            for (const Block& b : blocks)
                if (b.frame >= frame) return b.frame;
        }
        return ~uint64_t(0);
    }
    // The frame fed when a mark was made: what came after it may already show it.
    uint64_t MarkOf(const std::string& text) const {
        for (const auto& [frame, what] : marks)
            if (what == text) return frame;
        return ~uint64_t(0);
    }
};

// One session: a sound server, the game to the main menu on the virtual clock paced to
// the real one, parec on the sink's monitor, optionally a busy loop per core.
struct Session {
    std::string skipped;  // not empty: why nothing was recorded
    bool started = false;
    ProgramRun run;
    std::vector<int16_t> recording;  // left and right interleaved
    TapFile tap;
    std::string recorderErrors;

    void Record(int musicSeconds, bool busy) {
        if (!OnPath("pulseaudio") || !OnPath("parec") || !OnPath("pactl")) {
            skipped = "no PulseAudio here (Debian: pulseaudio and pulseaudio-utils); the "
                      "recording was not made";
            return;
        }
        SoundServer server;
        if (!server.Start()) {
            skipped = "the sound server could not be started: " + server.failure;
            return;
        }
        // Into the main menu, then the music plays on; the end pauses it.
        run.script = "wait 5000\ntap 120 160\nwait " + std::to_string(musicSeconds * 1000 + 6000) +
                     "\nquit\n";
        run.environment = server.Environment();
        run.environment.push_back({"SDL_AUDIODRIVER", "pulseaudio"});
        run.environment.push_back({"QUILLOMAR_SCRIPT_PACE", "1"});
        const std::string tapPath = server.folder + "/tap.txt";
        run.environment.push_back({"QUILLOMAR_AUDIO_TAP", tapPath});
        // Paced by the real clock: however slowly it goes, it goes to its end.
        run.timeoutSeconds = 3600;
        run.Prepare();

        const std::string recordingPath = server.folder + "/recording.raw";
        pid_t recorder = Spawn({"parec", "--device=quillomar.monitor", "--format=s16le",
                                "--rate=22050", "--channels=2", "--raw"},
                               server.Environment(), recordingPath, server.folder + "/parec.err");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (busy) {
            BusyCores load;
            started = run.Start();
        } else {
            started = run.Start();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Stop(recorder, SIGINT);
        recording = Samples(ReadFileBytes(recordingPath));
        recorderErrors = ReadFileBytes(server.folder + "/parec.err");
        tap.Load(tapPath);
    }
};

// What the tune is at the level it is heard: the mixer's channel volume (65 of 128) and
// the default level 3 (28671 of 65535).
constexpr double TuneGain = 65.0 / 128.0 * 28671.0 / 65535.0;

struct Tune {
    std::vector<int16_t> left;  // the file's samples (mono), at the level heard
    int largestStep = 0;        // its own largest step at that level, two added for rounding
    size_t longestZeroRun = 0;  // its longest run of zero samples at that level
    Tune() {
        const std::vector<int16_t> file =
            Samples(ReadFileBytes(std::string(QUILLOMAR_DATA_DIR) + "/90"), 44);
        for (int16_t s : file) left.push_back(int16_t(std::lround(s * TuneGain)));
        largestStep = int(std::ceil(TuneGain * LargestStep(file))) + 2;
        size_t run = 0;
        for (int16_t s : left) {
            run = s == 0 ? run + 1 : 0;
            longestZeroRun = std::max(longestZeroRun, run);
        }
    }
};

double Decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

TEST(RecordedMenu, MusicArrivesAtItsLevelAndPitchWithNoStepOfOurs) {
    constexpr int MusicSeconds = 24;
    Session session;
    session.Record(MusicSeconds, false);
    if (!session.skipped.empty()) GTEST_SKIP() << session.skipped;
    ASSERT_TRUE(session.started);
    EXPECT_EQ(session.run.exitStatus, 0) << session.run.errorOutput;
    // Only the welcome sounded over the music.
    EXPECT_EQ(session.run.TraceEvents("sound"), std::vector<std::string>({"sound 85"}));

    const Tune tune;
    ASSERT_LT(tune.longestZeroRun, size_t(32));
    const TapFile& tap = session.tap;
    const uint64_t welcome = tap.StartOf("play 6");
    const uint64_t music = tap.StartOf("play 7");
    const uint64_t pause = tap.MarkOf("pause 7");
    ASSERT_NE(welcome, ~uint64_t(0)) << "the welcome never played";
    ASSERT_NE(music, ~uint64_t(0)) << "the music never played";
    ASSERT_NE(pause, ~uint64_t(0)) << "the music was never paused at the end";
    ASSERT_GE(pause, music + uint64_t(MusicSeconds - 2) * Rate) << "the music played too short";

    // What our mixer made: from the end of the welcome to the pause, blocks at the tune's
    // level, no silence and no step the tune does not have.
    const uint64_t alone = std::max(music, welcome) + 3 * Rate;
    double tapSquares = 0, tuneSquares = 0;
    size_t tapFrames = 0, ourZeroRun = 0;
    int ourStep = 0;
    for (size_t i = 0; i + 1 < tap.blocks.size(); ++i) {
        const TapFile::Block& b = tap.blocks[i];
        const uint64_t frames = tap.blocks[i + 1].frame - b.frame;
        if (b.frame < music || b.frame + frames > pause) continue;
        if (b.frame > music) ourZeroRun = std::max(ourZeroRun, b.zeroRun);
        if (b.frame < alone) continue;
        ourStep = std::max(ourStep, b.step);
        tapSquares += b.rms * b.rms * double(frames);
        tapFrames += frames;
        for (uint64_t f = b.frame; f < b.frame + frames; ++f) {
            const double s = tune.left[size_t((f - music) % tune.left.size())];
            tuneSquares += s * s;
        }
    }
    ASSERT_GT(tapFrames, size_t(10 * Rate));
    const double tapRms = std::sqrt(tapSquares / double(tapFrames));
    const double tuneRms = std::sqrt(tuneSquares / double(tapFrames));
    EXPECT_NEAR(Decibels(tapRms / tuneRms), 0.0, 0.5) << "our output against the tune's level";
    EXPECT_LT(ourZeroRun, size_t(32)) << "a gap of our own in the music";
    EXPECT_LE(ourStep, tune.largestStep) << "a step of our own in the music";

    // What the server passed on: the recording, its start lined up with our first sound.
    const std::vector<int16_t>& rec = session.recording;
    size_t first = rec.size();
    for (size_t i = 0; i < rec.size() && first == rec.size(); ++i)
        if (rec[i] != 0) first = i & ~size_t(1);
    ASSERT_LT(first, rec.size()) << "nothing was heard: " << session.recorderErrors;
    uint64_t firstSound = ~uint64_t(0);
    for (const TapFile::Block& b : tap.blocks)
        if (b.peak > 0 && firstSound == ~uint64_t(0)) firstSound = b.frame;
    ASSERT_EQ(firstSound, std::min(welcome, music)) << "nothing sounds before the first sound";
    // Recording frame r is our frame r - first / 2 + firstSound.
    const size_t from = first + size_t(alone - firstSound) * 2;
    const size_t to = from + size_t(12 * Rate) * 2;
    ASSERT_LE(to, rec.size()) << "the music was heard for "
                              << (rec.size() - first) / 2.0 / Rate << " s only";
    double recSquares = 0;
    for (size_t i = from; i < to; ++i) recSquares += double(rec[i]) * rec[i];
    const double recRms = std::sqrt(recSquares / double(to - from));
    double expectedSquares = 0;
    std::vector<int16_t> expected;
    for (size_t i = from; i < to; i += 2) {
        const uint64_t ours = (i - first) / 2 + firstSound;
        const int16_t s = tune.left[size_t((ours - music) % tune.left.size())];
        expected.push_back(s);
        expectedSquares += double(s) * s;
    }
    const double expectedRms = std::sqrt(expectedSquares / double(expected.size()));
    EXPECT_NEAR(Decibels(recRms / expectedRms), 0.0, 1.0) << "the recording against the tune";
    // The pitch: as many crossings as the tune has over the same stretch.
    const double crossings = double(Crossings(rec, from, to, 2));
    const double tuneCrossings = double(Crossings(expected, 0, expected.size(), 1));
    ASSERT_GT(tuneCrossings, 1000);
    EXPECT_NEAR(crossings / tuneCrossings, 1.0, 0.03) << "the music at another pitch";
    std::printf("our output %.2f dB from the tune, its longest silence %zu frames, its largest "
                "step %d (the tune's own up to %d); the recording %.2f dB from the tune, "
                "%.0f crossings against the tune's %.0f\n",
                Decibels(tapRms / tuneRms), ourZeroRun, ourStep, tune.largestStep,
                Decibels(recRms / expectedRms), crossings, tuneCrossings);
}

// Not judged: a minute of the music with a busy loop on every core, for
// scripts/sound-under-load.sh, which prints the longest gap and the largest step of the
// recording (and of our own output, to tell the server's gaps from ours).
TEST(RecordedMenuUnderLoad, GapsAndSteps) {
    const char* wanted = std::getenv("QUILLOMAR_SOUND_UNDER_LOAD");
    if (!wanted || std::string(wanted) != "1")
        GTEST_SKIP() << "a minute with every core busy: scripts/sound-under-load.sh runs it";
    constexpr int MusicSeconds = 60;
    Session session;
    session.Record(MusicSeconds, true);
    if (!session.skipped.empty()) GTEST_SKIP() << session.skipped;
    ASSERT_TRUE(session.started);
    const std::vector<int16_t>& rec = session.recording;
    const TapFile& tap = session.tap;
    const uint64_t welcome = tap.StartOf("play 6");
    const uint64_t music = tap.StartOf("play 7");
    size_t first = rec.size(), last = 0;
    for (size_t i = 0; i < rec.size(); ++i) {
        if (rec[i] == 0) continue;
        first = std::min(first, i & ~size_t(1));
        last = i;
    }
    ASSERT_LT(first, rec.size()) << "nothing was heard: " << session.recorderErrors;
    ASSERT_NE(music, ~uint64_t(0));
    // From half a second into the music to a second before its end; steps once the tune
    // plays alone.
    const size_t from = first + Rate;
    const size_t to = last / 2 > size_t(Rate) ? (last / 2 - Rate) * 2 : 0;
    const size_t alone = first + size_t(std::max(welcome, music) - std::min(welcome, music) + 3 * Rate) * 2;
    size_t zeroRun = 0, longest = 0, longestAt = 0;
    int step = 0;
    size_t stepAt = 0;
    for (size_t i = from; i + 1 < to; i += 2) {
        zeroRun = rec[i] == 0 && rec[i + 1] == 0 ? zeroRun + 1 : 0;
        if (zeroRun > longest) {
            longest = zeroRun;
            longestAt = i / 2;
        }
        if (i < alone) continue;
        for (int c = 0; c < 2; ++c) {
            const int d = std::abs(int(rec[i + c]) - int(rec[i + c - 2]));
            if (d > step) {
                step = d;
                stepAt = i / 2;
            }
        }
    }
    size_t ourZeroRun = 0;
    int ourStep = 0;
    const uint64_t ourAlone = std::max(welcome, music) + 3 * Rate;
    for (size_t i = 0; i + 1 < tap.blocks.size(); ++i) {
        const TapFile::Block& b = tap.blocks[i];
        if (b.frame <= music || tap.blocks[i + 1].frame > tap.MarkOf("pause 7")) continue;
        ourZeroRun = std::max(ourZeroRun, b.zeroRun);
        if (b.frame >= ourAlone) ourStep = std::max(ourStep, b.step);
    }
    const Tune tune;
    std::printf("under load (%u busy loops): %.1f s of music recorded; the recording's longest gap "
                "%zu frames (%.1f ms, at %.3f s), its largest step %d (at %.3f s); our own "
                "output's longest gap %zu frames, largest step %d; the tune's own largest step "
                "up to %d, longest zero run %zu\n",
                std::max(1u, std::thread::hardware_concurrency()), (to - from) / 2.0 / Rate,
                longest, longest * 1000.0 / Rate, longestAt / double(Rate), step,
                stepAt / double(Rate), ourZeroRun, ourStep, tune.largestStep,
                tune.longestZeroRun);
}

}  // namespace
