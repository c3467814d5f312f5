// The mixer's audio thread runs our stream hook and post-mix: while a stream plays, the
// tap records and writes its file, and another thread marks, measures and restarts the
// tap, the audio thread allocates nothing.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "audio_env.h"
#include "platform/wave_out.h"

namespace {

using namespace platform;

std::atomic<bool> audioThreadSeen{false};

// A post effect of the mixer: it runs on the audio thread just before our post-mix, so it
// names that thread to the counter.
void NameAudioThread(int, void*, int, void*) {
    if (!audioThreadSeen.exchange(true)) alloccount::CountOnly(std::this_thread::get_id());
}

TEST(AudioThread, NeverAllocatesWhileItPlaysTheStreamAndFeedsTheTap) {
    // The tap file is opened once per process, with the first open of the device.
    const std::string tapPath = audiotest::ScratchDir() + "/audio-thread-tap.txt";
    setenv("QUILLOMAR_AUDIO_TAP", tapPath.c_str(), 1);
    WaveOutHandle device = nullptr;
    ASSERT_EQ(WaveOutOpen(&device, WaveFormat{}), WaveOk);
    WaveOutSetVolume(0, 0x80008000u);
    WaveOutTap::Start(22050);
    ASSERT_NE(Mix_RegisterEffect(MIX_CHANNEL_POST, NameAudioThread, nullptr, nullptr), 0);

    // Two buffers in turn, each requeued as soon as it comes back, for about a second.
    std::vector<int16_t> a(2048, 9000), b(2048, -9000);
    WaveHeader headers[2];
    std::vector<int16_t>* data[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        headers[i].data = reinterpret_cast<char*>(data[i]->data());
        headers[i].bufferLength = uint32_t(data[i]->size() * 2);
        ASSERT_EQ(WaveOutPrepareHeader(device, &headers[i]), WaveOk);
        ASSERT_EQ(WaveOutWrite(device, &headers[i]), WaveOk);
    }
    // Sixteen buffers take 1.5 s to play; a loaded machine may take longer.
    int played = 0;
    for (int pass = 0; pass < 3000 && played < 16; ++pass) {
        for (WaveHeader& h : headers) {
            if (h.flags.load() & WaveHeaderDone) {
                ++played;
                ASSERT_EQ(WaveOutWrite(device, &h), WaveOk);
            }
        }
        WaveOutTap::Mark("pass %d", pass);
        WaveOutTap::Measure(0, 22050);
        if (pass == 50) WaveOutTap::Start(44100);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    alloccount::StopCounting();
    Mix_UnregisterEffect(MIX_CHANNEL_POST, NameAudioThread);
    WaveOutReset(device);
    EXPECT_EQ(WaveOutClose(device), WaveOk);
    WaveOutTap::Stop();

    ASSERT_TRUE(audioThreadSeen.load()) << "the mixer never ran";
    EXPECT_GE(played, 16);
    // Under the sanitizers nothing is counted; the threads still meet as above.
    if (alloccount::Available()) {
        EXPECT_EQ(alloccount::Counted(), 0) << "the audio thread allocated, " << played
                                            << " buffers played";
    }
}

}  // namespace
