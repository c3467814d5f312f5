// The streamer against files that are no sound: a FIFO in a sound's place neither holds
// the thread nor stops later sounds, and is said once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "audio/streamer.h"
#include "audio_env.h"
#include "platform/wave_out.h"
#include "runtime/signal_file.h"

namespace {

TEST(StreamerFiles, AFifoInASoundsPlaceIsSaidOnceAndBlocksNothing) {
    const std::string fifo = audiotest::ScratchDir() + "/fifo-sound";
    // mkfifo fails on a name that exists, so a leftover goes first.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<int16_t> samples = audiotest::Pattern(2048, 3000, 2000);
    const std::string after = audiotest::ScratchDir() + "/after-fifo";
    audiotest::WriteRaw(after, samples);

    // Set before the streamer opens the device, so that the test does the rendering from the
    // start.
    platform::SetWaveOutManualPull(true);
    platform::WaveOutSetVolume(0, 0xFFFFFFFFu);
    // A leftover signal would reset the device and could drop queued samples.
    runtime::ConsumeSignalFile();
    testing::internal::CaptureStderr();
    audio::StartSoundStreamer();
    ASSERT_TRUE(audio::StreamerDeviceOpen());
    std::vector<int16_t> heard;
    // Renders for the given time and keeps the left samples that are not zero. The pattern runs
    // from 3000 to 4999, so this drops silence and no sound.
    auto pull = [&heard](int ms) {
        int16_t block[2 * 256];
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            platform::WaveOutRender(block, 256);
            for (int i = 0; i < 256; ++i)
                if (block[2 * i] != 0) heard.push_back(block[2 * i]);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    // Three requests, so a message printed for each would show as repeats in the captured text.
    for (int i = 0; i < 3; ++i) {
        audio::PostStreamRequest(fifo.c_str());
        pull(60);
    }
    audio::PostStreamRequest(after.c_str());
    // Gives up after 100 pulls of 20 ms, about two seconds.
    for (int i = 0; i < 100 && heard.size() < samples.size(); ++i) pull(20);
    // Stopped before the captured text is read, so a late message is not missed.
    audio::StopSoundStreamer();
    platform::SetWaveOutManualPull(false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(heard, samples) << "the sound after the FIFO plays whole";
    EXPECT_EQ(said, "quillomar: the sound " + fifo +
                        " cannot be played (it is not a regular file); it stays silent\n");
    std::remove(fifo.c_str());
    std::remove(after.c_str());
}

}  // namespace
