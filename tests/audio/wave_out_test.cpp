// The wave-out device: header lifecycle, playing order, mono to stereo, device volume, the tap.
#include "platform/wave_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "audio_env.h"

namespace {

using namespace platform;

// Drives the wave-out device by hand: each test queues headers, pulls an exact number of frames
// through Render, then compares samples and header flags. Manual pull has to be on before the
// device opens and stays on until it is closed, so playback moves only when a test asks for it.
// The two plain TESTs at the end do without this fixture, and the last one lets the mixer's own
// hook pull the queue.
class WaveOut : public ::testing::Test {
protected:
    void SetUp() override {
        SetWaveOutManualPull(true);
        ASSERT_EQ(WaveOutOpen(&device, WaveFormat{}), WaveOk);
        // Full volume on both channels, so rendered samples can be compared with the queued ones
        // unscaled.
        WaveOutSetVolume(0, 0xFFFFFFFFu);
    }
    void TearDown() override {
        // Null when the open in SetUp failed: gtest then skips the test body but still runs
        // TearDown.
        if (device) {
            EXPECT_EQ(WaveOutClose(device), WaveOk);
        }
        SetWaveOutManualPull(false);
    }
    // The header points into the vector's own storage, so both must outlive playback and the
    // vector must not be resized while queued. An ASSERT failing here leaves only this helper, not
    // the calling test.
    void Queue(WaveHeader& h, std::vector<int16_t>& samples) {
        h.data = reinterpret_cast<char*>(samples.data());
        h.bufferLength = uint32_t(samples.size() * 2);
        h.flags.store(0);
        ASSERT_EQ(WaveOutPrepareHeader(device, &h), WaveOk);
        ASSERT_EQ(WaveOutWrite(device, &h), WaveOk);
    }
    std::vector<int16_t> Render(size_t frames) {
        // Filled with a nonzero value so that a test expecting silence proves the zeros were
        // written by the render.
        std::vector<int16_t> out(frames * 2, 1234);
        WaveOutRender(out.data(), frames);
        return out;
    }
    WaveOutHandle device = nullptr;
};

TEST_F(WaveOut, FormatsAndSecondOpen) {
    struct Case {
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t align, bits;
        uint32_t result;
    } cases[] = {
        {WaveFormatPcm, 1, 22050, 2, 16, WaveErrorAllocated},  // valid, but already open
        {2, 1, 22050, 2, 16, WaveErrorBadFormat},
        {WaveFormatPcm, 3, 22050, 6, 16, WaveErrorBadFormat},
        {WaveFormatPcm, 1, 22050, 4, 16, WaveErrorBadFormat},
        {WaveFormatPcm, 1, 22050, 2, 12, WaveErrorBadFormat},
        {WaveFormatPcm, 1, 0, 2, 16, WaveErrorBadFormat},
    };
    // The fixture already holds the device, so the bad rows also fix the order of checks: the
    // format is judged before the device is found to be in use. Each bad row breaks one thing;
    // three channels, for instance, come with a matching block align of 6.
    for (const Case& c : cases) {
        WaveFormat f;
        f.formatTag = c.tag;
        f.channels = c.channels;
        f.samplesPerSec = c.rate;
        f.blockAlign = c.align;
        f.bitsPerSample = c.bits;
        WaveOutHandle other = nullptr;
        EXPECT_EQ(WaveOutOpen(&other, f), c.result);
        EXPECT_EQ(other, nullptr);
    }
}

TEST_F(WaveOut, HeaderLifecycleErrors) {
    std::vector<int16_t> samples(100, 5);
    WaveHeader h;
    h.data = reinterpret_cast<char*>(samples.data());
    // 200 bytes are 100 mono frames, so Render(100) below uses the buffer up exactly, and Done
    // must be set without a further pull.
    h.bufferLength = 200;
    EXPECT_EQ(WaveOutWrite(device, &h), WaveErrorUnprepared);
    EXPECT_EQ(WaveOutPrepareHeader(nullptr, &h), WaveErrorBadHandle);
    EXPECT_EQ(WaveOutPrepareHeader(device, &h), WaveOk);
    EXPECT_EQ(h.flags.load(), WaveHeaderPrepared);
    EXPECT_EQ(WaveOutWrite(device, &h), WaveOk);
    EXPECT_EQ(WaveOutWrite(device, &h), WaveErrorStillPlaying);
    EXPECT_EQ(WaveOutUnprepareHeader(device, &h), WaveErrorStillPlaying);
    Render(100);
    EXPECT_EQ(h.flags.load(), WaveHeaderPrepared | WaveHeaderDone);
    EXPECT_EQ(WaveOutUnprepareHeader(device, &h), WaveOk);
    // Unprepare clears only the Prepared bit; Done stays set.
    EXPECT_EQ(h.flags.load(), WaveHeaderDone);
}

TEST_F(WaveOut, PlaysInOrderMonoToStereoThenSilence) {
    auto a = audiotest::Pattern(150, 100, 1000);
    auto b = audiotest::Pattern(50, 5000, 1000);
    WaveHeader ha, hb;
    Queue(ha, a);
    Queue(hb, b);
    auto out = Render(120);
    // 120 of the 150 frames are played, so the header is still in use.
    EXPECT_EQ(ha.flags.load() & WaveHeaderDone, 0u);
    out = Render(200);
    EXPECT_EQ(ha.flags.load(), WaveHeaderPrepared | WaveHeaderDone);
    EXPECT_EQ(hb.flags.load(), WaveHeaderPrepared | WaveHeaderDone);
    // Frames 120..149 of a, all of b, then silence.
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(out[2 * i], a[120 + i]) << i;
        ASSERT_EQ(out[2 * i + 1], a[120 + i]) << i;
    }
    for (int i = 0; i < 50; ++i) ASSERT_EQ(out[2 * (30 + i)], b[i]) << i;
    // 30 frames of a and 50 of b fill 80 stereo frames, so silence begins at sample 160.
    for (size_t i = 160; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

// Covers three states at once: h1 partly played, h2 not begun, h3 with a length of zero.
TEST_F(WaveOut, ResetReturnsEveryQueuedHeader) {
    std::vector<int16_t> s1(500, 7), s2(500, 8), s3(0);
    WaveHeader h1, h2, h3;
    Queue(h1, s1);
    Queue(h2, s2);
    Queue(h3, s3);
    Render(10);
    EXPECT_EQ(WaveOutReset(device), WaveOk);
    for (WaveHeader* h : {&h1, &h2, &h3}) {
        EXPECT_EQ(h->flags.load(), WaveHeaderPrepared | WaveHeaderDone);
    }
    auto out = Render(64);
    for (int16_t v : out) ASSERT_EQ(v, 0);
}

TEST_F(WaveOut, DeviceVolumeScalesEachChannelAndFeedsTheTap) {
    // Five cases of 100 frames use 500 of the 4000, so the sound never runs out between cases.
    std::vector<int16_t> loud(4000, 20000);
    WaveHeader h;
    Queue(h, loud);
    WaveOutTap::Start(8192);
    // The low word scales the left channel, the high word the right. Results are cut, not rounded:
    // 20000 at 0x7FFF is about 9999.8 and gives 9999.
    struct Case {
        uint32_t volume;
        int left, right;
    } cases[] = {
        {0xFFFFFFFFu, 20000, 20000}, {0x8000FFFFu, 20000, 10000}, {0x0000FFFFu, 20000, 0},
        {0x00000000u, 0, 0},         {0x7FFF7FFFu, 9999, 9999},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(WaveOutSetVolume(0, c.volume), WaveOk);
        uint32_t back = 0;
        ASSERT_EQ(WaveOutGetVolume(0, &back), WaveOk);
        EXPECT_EQ(back, c.volume);
        // Taken before the render, so the measurement covers exactly this case's 100 frames. The
        // peak is that of the louder channel after scaling.
        uint64_t from = WaveOutTap::FramesSeen();
        auto out = Render(100);
        EXPECT_EQ(out[0], c.left) << std::hex << c.volume;
        EXPECT_EQ(out[1], c.right) << std::hex << c.volume;
        auto level = WaveOutTap::Measure(from, 100);
        EXPECT_EQ(level.frames, 100u);
        EXPECT_EQ(level.peak, std::max(c.left, c.right));
    }
    EXPECT_EQ(WaveOutGetVolume(1, nullptr), WaveErrorBadHandle);
    WaveOutReset(device);  // the header is local to this test
    WaveOutTap::Stop();
}

TEST(WaveOutStart, StartingVolumeIsThePlayersOwn) {
    // The test store says 0x80004000.
    EXPECT_EQ(WaveOutStartingVolume(), 0x80004000u);
}

// The real mixer: the stream hook plays the queue in real time on the dummy driver.
TEST(WaveOutMixer, HookPlaysQueueAndMarksDone) {
    WaveOutHandle device = nullptr;
    ASSERT_EQ(WaveOutOpen(&device, WaveFormat{}), WaveOk);
    WaveOutSetVolume(0, 0xFFFFFFFFu);
    WaveOutTap::Start(22050 * 4);
    std::vector<int16_t> tone(2205, 12000);
    WaveHeader h;
    h.data = reinterpret_cast<char*>(tone.data());
    h.bufferLength = uint32_t(tone.size() * 2);
    ASSERT_EQ(WaveOutPrepareHeader(device, &h), WaveOk);
    // Read before the write, because the hook may start playing as soon as the header is queued.
    uint64_t from = WaveOutTap::FramesSeen();
    ASSERT_EQ(WaveOutWrite(device, &h), WaveOk);
    // Waits up to about a minute for a tone of 2205 frames, a tenth of a second at 22050 Hz, and
    // stops as soon as Done is set.
    for (int i = 0; i < 6000 && !(h.flags.load() & WaveHeaderDone); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(h.flags.load() & WaveHeaderDone);
    auto level = WaveOutTap::Measure(from, 22050 * 2);
    EXPECT_EQ(level.peak, 12000);
    EXPECT_EQ(WaveOutClose(device), WaveOk);
    WaveOutTap::Stop();
}

}  // namespace
