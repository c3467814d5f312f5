// The sound streamer on a manually pulled device: order, latest wins, resets, no allocation.
#include "audio/streamer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "audio_env.h"
#include "platform/wave_out.h"
#include "runtime/signal_file.h"

namespace {

// Starts a fresh streamer on a manually pulled device for each test and gathers what it plays in
// heard. Silence is left out of heard, so the patterns used must hold no zero, and a gap between
// buffers does not show.
class Streamer : public ::testing::Test {
protected:
    // The pull mode is set and a leftover signal taken before the start, or the new streamer would
    // reset the device at once.
    void SetUp() override {
        platform::SetWaveOutManualPull(true);
        platform::WaveOutSetVolume(0, 0xFFFFFFFFu);
        runtime::ConsumeSignalFile();
        audio::StartSoundStreamer();
        ASSERT_TRUE(audio::StreamerDeviceOpen());
    }
    void TearDown() override {
        audio::StopSoundStreamer();
        EXPECT_FALSE(audio::StreamerDeviceOpen());
        platform::SetWaveOutManualPull(false);
    }
    std::string File(const char* name, const std::vector<int16_t>& samples) {
        std::string path = audiotest::ScratchDir() + "/" + name;
        audiotest::WriteRaw(path, samples);
        return path;
    }
    // Pulls the device like the mixer would (faster than real time), keeping the
    // non-silent left samples, until done() or a generous deadline.
    // The minute is only a guard against a hang, however busy the machine.
    void PullUntil(const std::function<bool()>& done, int maxMs = 60000) {
        int16_t block[2 * 256];
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            platform::WaveOutRender(block, 256);
            for (int i = 0; i < 256; ++i) {
                if (block[2 * i] != 0) heard.push_back(block[2 * i]);
                // The files are mono, so both channels of a frame must carry the same sample.
                if (block[2 * i] != block[2 * i + 1]) stereoMismatch = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool Heard(int16_t value) const {
        for (int16_t v : heard) {
            if (v == value) return true;
        }
        return false;
    }
    // The deadline is 100 ms past the wanted time, so the condition normally ends the pull.
    void PullFor(int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        PullUntil([&] { return std::chrono::steady_clock::now() >= until; }, ms + 100);
    }
    std::vector<int16_t> heard;
    bool stereoMismatch = false;
};

TEST_F(Streamer, SilenceWhileIdleThenTheWholeFileInOrder) {
    PullFor(100);
    EXPECT_TRUE(heard.empty()) << "idle output must be silence";
    // 5000 samples: four full buffers and a short last one.
    auto samples = audiotest::Pattern(5000, 1000, 3000);
    audio::PostStreamRequest(File("tone", samples).c_str());
    PullUntil([&] { return heard.size() >= samples.size(); });
    PullFor(150);  // a sound played again would be heard by now
    EXPECT_EQ(heard, samples);
    EXPECT_FALSE(stereoMismatch);
}

TEST_F(Streamer, RequestsDuringAFileWaitAndOnlyTheLastPlays) {
    // The three value ranges do not meet (1000 to 3999, 5000 to 5999, 9000 to 9999), so a sample
    // of the dropped request would show in the comparison.
    auto longOne = audiotest::Pattern(30000, 1000, 3000);
    auto first = audiotest::Pattern(3000, 5000, 1000);
    auto last = audiotest::Pattern(3000, 9000, 1000);
    std::string a = File("first", first), b = File("last", last);
    audio::PostStreamRequest(File("long", longOne).c_str());
    // Once something is heard the long file is under way, so both requests below arrive while it
    // is being played.
    PullUntil([&] { return !heard.empty(); });
    audio::PostStreamRequest(a.c_str());
    audio::PostStreamRequest(b.c_str());
    PullUntil([&] { return heard.size() >= longOne.size() + last.size(); });
    PullFor(150);  // a sound played again would be heard by now
    std::vector<int16_t> expected = longOne;
    expected.insert(expected.end(), last.begin(), last.end());
    EXPECT_EQ(heard, expected);
}

TEST_F(Streamer, MissingFileIsDroppedAndTooLongPathIgnored) {
    audio::PostStreamRequest((audiotest::ScratchDir() + "/no-such-file").c_str());
    PullFor(80);
    // Ten characters beyond the capacity; the request must leave no trace, and the next one must
    // still play.
    audio::PostStreamRequest(std::string(audio::StreamRequestCapacity + 10, 'x').c_str());
    PullFor(80);
    EXPECT_TRUE(heard.empty());
    auto samples = audiotest::Pattern(2048, 3000, 2000);  // exactly two buffers
    audio::PostStreamRequest(File("click", samples).c_str());
    PullUntil([&] { return heard.size() >= samples.size(); });
    PullFor(150);  // a sound played again would be heard by now
    EXPECT_EQ(heard, samples);
}

TEST_F(Streamer, AFileThatCannotBeReadDoesNotStopLaterSounds) {
    // A directory opens but every read fails.
    std::string directory = audiotest::ScratchDir() + "/a-directory";
    std::filesystem::create_directories(directory);
    PullFor(60);  // every buffer has been played once
    audio::PostStreamRequest(directory.c_str());
    // Time for the failed read to happen before the next request, which could otherwise replace
    // this one untried.
    PullFor(80);
    auto samples = audiotest::Pattern(3000, 4000, 2000);
    audio::PostStreamRequest(File("after", samples).c_str());
    PullUntil([&] { return heard.size() >= samples.size(); });
    PullFor(150);  // a sound played again would be heard by now
    EXPECT_EQ(heard, samples);
}

TEST_F(Streamer, SignalResetsOnceAndStreamingGoesOn) {
    auto longOne = audiotest::Pattern(40000, 1000, 3000);
    audio::PostStreamRequest(File("long2", longOne).c_str());
    // More than two buffers have been heard and most of the file is still to come, so the reset
    // falls mid-stream.
    PullUntil([&] { return heard.size() > 3000; });
    // Earlier tests may have raised the count already, so only the difference from here matters.
    unsigned before = audio::StreamerResetCount();
    runtime::WriteSignalFile();
    PullUntil([&] { return audio::StreamerResetCount() != before; });
    EXPECT_EQ(audio::StreamerResetCount(), before + 1);
    // The last value is 1000 + 39999 % 3000 = 1999, which has already come by in the first cycle,
    // so Heard alone would end this at once; the newest sample has to match too.
    PullUntil([&] { return Heard(longOne.back()) && heard.back() == longOne.back(); });
    // What was queued at the reset is gone, the rest of the file still plays.
    EXPECT_LT(heard.size(), longOne.size());
    EXPECT_EQ(heard.back(), longOne.back());
    PullFor(100);
    EXPECT_EQ(audio::StreamerResetCount(), before + 1);
}

// Stands outside the fixture because its SetUp would take the signal before the streamer started.
TEST(StreamerStart, LeftoverSignalCausesOneReset) {
    platform::SetWaveOutManualPull(true);
    runtime::WriteSignalFile();
    // Read before the start, since the streamer may take the signal as soon as it runs.
    unsigned before = audio::StreamerResetCount();
    audio::StartSoundStreamer();
    for (int i = 0; i < 12000 && audio::StreamerResetCount() == before; ++i) {  // a minute at most
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Room for a second, unwanted reset to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(audio::StreamerResetCount(), before + 1);
    EXPECT_FALSE(runtime::ConsumeSignalFile());
    audio::StopSoundStreamer();
    platform::SetWaveOutManualPull(false);
}

TEST(StreamerStart, WithoutADeviceSignalsAreTakenAndRequestsDropped) {
    platform::SetWaveOutManualPull(true);
    platform::WaveOutHandle taken = nullptr;
    // Holding the device first makes the streamer's own open fail.
    ASSERT_EQ(platform::WaveOutOpen(&taken, platform::WaveFormat{}), platform::WaveOk);
    unsigned before = audio::StreamerResetCount();
    audio::StartSoundStreamer();
    EXPECT_FALSE(audio::StreamerDeviceOpen());
    runtime::WriteSignalFile();
    std::string buf = audiotest::DeviceRoot() + "/buf";
    // The file going away is the sign that the signal was taken, as the reset count must not move
    // here.
    for (int i = 0; i < 12000 && std::filesystem::exists(buf); ++i) {  // a minute at most
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(std::filesystem::exists(buf));
    EXPECT_EQ(audio::StreamerResetCount(), before);
    std::string path = audiotest::ScratchDir() + "/dropped";
    audiotest::WriteRaw(path, audiotest::Pattern(2048, 1000, 1000));
    audio::PostStreamRequest(path.c_str());
    // Gives the streamer time to act on the request before the output is looked at.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    int16_t block[2 * 1024];
    platform::WaveOutRender(block, 1024);
    for (int16_t v : block) ASSERT_EQ(v, 0) << "nothing reaches a device the streamer has not got";
    audio::StopSoundStreamer();
    EXPECT_EQ(platform::WaveOutClose(taken), platform::WaveOk);
    platform::SetWaveOutManualPull(false);
}

TEST_F(Streamer, NeverAllocatesWhileRunning) {
    if (!alloccount::Available()) GTEST_SKIP() << "allocation counting is off under sanitizers";
    auto samples = audiotest::Pattern(12000, 1000, 3000);
    std::string path = File("counted", samples);
    PullFor(50);  // first passes done (paths made)
    // Everything but this thread, which pulls the device.
    alloccount::CountAllBut(std::this_thread::get_id());
    // A probe that the counter works. It calls the operators directly because a compiler may leave
    // out a matching new and delete expression, and the join makes sure the allocation is counted
    // before the check.
    std::thread([] { ::operator delete(::operator new(16)); }).join();
    ASSERT_GT(alloccount::Counted(), 0) << "the counter must see other threads";
    // Starting again clears the probe's count.
    alloccount::CountAllBut(std::this_thread::get_id());
    audio::PostStreamRequest(path.c_str());
    PullUntil([&] { return heard.size() >= samples.size(); });
    // The signal comes once the whole file was heard, so the reset takes no samples away and the
    // size check below still holds.
    runtime::WriteSignalFile();
    PullFor(100);
    // A failing open is part of the run that must not allocate; the string built here belongs to
    // the excluded thread.
    audio::PostStreamRequest((audiotest::ScratchDir() + "/missing").c_str());
    PullFor(60);
    alloccount::StopCounting();
    EXPECT_EQ(alloccount::Counted(), 0);
    EXPECT_EQ(heard.size(), samples.size());
}

}  // namespace
