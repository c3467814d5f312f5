// The menu music through a real sound server, recorded, with every core kept busy: a
// PulseAudio server of the test's own with a null sink, the game playing to it, parec
// recording its monitor. No run of silence may fall inside the music and no step from
// one sample to the next may be bigger than the music's own.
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
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"

namespace {

constexpr int Rate = 22050;
constexpr int MusicSeconds = 60;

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
        // Ready once a client can talk to it.
        for (int i = 0; i < 100; ++i) {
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
        failure = "pulseaudio did not answer within 10 s: " + ReadFileBytes(folder + "/server.err");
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

TEST(RecordedMenu, MusicUnderFullLoadHasNoGapAndNoStep) {
    // A minute with every core busy is not for every test run on a shared machine.
    const char* wanted = std::getenv("QUILLOMAR_SOUND_SERVER_TEST");
    if (!wanted || std::string(wanted) != "1")
        GTEST_SKIP() << "a minute with every core busy: run with QUILLOMAR_SOUND_SERVER_TEST=1 "
                        "(scripts/test.sh does)";
    if (!OnPath("pulseaudio") || !OnPath("parec") || !OnPath("pactl"))
        GTEST_SKIP() << "no PulseAudio here (Debian: pulseaudio and pulseaudio-utils); the "
                        "recording was not made";
    SoundServer server;
    if (!server.Start()) GTEST_SKIP() << "the sound server could not be started: " << server.failure;

    ProgramRun run;
    // Into the main menu, then the music plays on.
    run.script = "wait 5000\ntap 120 160\nwait " + std::to_string(MusicSeconds * 1000 + 8000) + "\n";
    run.environment = server.Environment();
    run.environment.push_back({"SDL_AUDIODRIVER", "pulseaudio"});
    run.environment.push_back({"QUILLOMAR_SCRIPT_PACE", "1"});
    run.timeoutSeconds = MusicSeconds + 120;
    run.Prepare();

    const std::string recordingPath = server.folder + "/recording.raw";
    pid_t recorder = Spawn({"parec", "--device=quillomar.monitor", "--format=s16le",
                            "--rate=22050", "--channels=2", "--raw"},
                           server.Environment(), recordingPath, server.folder + "/parec.err");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    bool started = false;
    {
        BusyCores load;
        started = run.Start();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Stop(recorder, SIGINT);
    ASSERT_TRUE(started);
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;

    // The recording, left and right interleaved.
    const std::vector<int16_t> recording = Samples(ReadFileBytes(recordingPath));
    size_t first = recording.size(), last = 0;
    for (size_t i = 0; i < recording.size(); ++i) {
        if (recording[i] != 0) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, recording.size()) << "nothing was heard: " << ReadFileBytes(server.folder + "/parec.err");
    // From the intro's end, when the music starts, for the minute it is judged over.
    const size_t from = (first / 2 + Rate / 2) * 2;
    const size_t to = std::min(last / 2 > size_t(Rate) ? (last / 2 - Rate) * 2 : 0,
                               from + size_t(MusicSeconds) * Rate * 2);
    ASSERT_GE(to, from + size_t(MusicSeconds - 2) * Rate * 2)
        << "the music was heard for " << (last - first) / 2.0 / Rate << " s only";

    // The welcome plays over the first moments of the music; after it the tune is alone.
    const size_t tuneAlone = from + size_t(3 * Rate) * 2;
    size_t zeroRun = 0, longestZeroRun = 0, longestAt = 0;
    int largestStep = 0;
    size_t largestAt = 0;
    for (size_t i = from; i + 1 < to; i += 2) {
        const bool silent = recording[i] == 0 && recording[i + 1] == 0;
        zeroRun = silent ? zeroRun + 1 : 0;
        if (zeroRun > longestZeroRun) {
            longestZeroRun = zeroRun;
            longestAt = i / 2;
        }
        if (i < tuneAlone) continue;
        for (int c = 0; c < 2; ++c) {
            const int step = std::abs(int(recording[i + c]) - int(recording[i + c - 2]));
            if (step > largestStep) {
                largestStep = step;
                largestAt = i / 2;
            }
        }
    }

    // What the tune has itself, at the mixer's channel volume (65 of 128) and the default
    // level 3 (28671 of 65535), two steps added for rounding.
    const std::string data = std::string(QUILLOMAR_DATA_DIR) + "/";
    const double gain = 65.0 / 128.0 * 28671.0 / 65535.0;
    const int musicStep = int(std::ceil(gain * LargestStep(Samples(ReadFileBytes(data + "90"), 44)))) + 2;
    // The tune at that level never rests on zero for long.
    size_t tuneRun = 0, tuneLongest = 0;
    for (int16_t s : Samples(ReadFileBytes(data + "90"), 44)) {
        tuneRun = std::lround(s * gain) == 0 ? tuneRun + 1 : 0;
        tuneLongest = std::max(tuneLongest, tuneRun);
    }
    ::testing::Test::RecordProperty("recorded_seconds", int((to - from) / 2 / Rate));
    ::testing::Test::RecordProperty("longest_zero_run_frames", int(longestZeroRun));
    ::testing::Test::RecordProperty("largest_step", largestStep);
    ::testing::Test::RecordProperty("music_largest_step", musicStep);
    std::printf("recorded %.1f s of music with %u busy loops: longest run of zero frames %zu "
                "(at %.3f s; the tune itself %zu), largest step %d at %.3f s (the tune's own "
                "up to %d)\n",
                (to - from) / 2.0 / Rate, std::max(1u, std::thread::hardware_concurrency()),
                longestZeroRun, longestAt / double(Rate), tuneLongest, largestStep,
                largestAt / double(Rate), musicStep);
    // Only the welcome sounded over the music.
    std::vector<std::string> sounds = run.TraceEvents("sound");
    EXPECT_EQ(sounds, std::vector<std::string>({"sound 85"}));
    ASSERT_LT(tuneLongest, size_t(32));
    EXPECT_LT(longestZeroRun, size_t(32)) << "a gap of " << longestZeroRun << " frames at "
                                          << longestAt / double(Rate) << " s";
    EXPECT_LE(largestStep, musicStep);
}

}  // namespace
