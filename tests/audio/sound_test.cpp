// Samples and music on the real mixer (dummy driver): slots, channels, pause, device volume,
// streaming.
#include "audio/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "audio/streamer.h"
#include "audio/volume.h"
#include "audio_env.h"
#include "platform/trace.h"
#include "platform/wave_out.h"
#include "runtime/shell.h"

namespace {

namespace fs = std::filesystem;

// The minute is only a guard against a hang, however busy the machine.
bool WaitUntil(const std::function<bool()>& done, int maxMs = 60000) {
    for (int i = 0; i < maxMs / 5 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Loud enough to measure: the mixer plays samples at 65 of 128.
constexpr int16_t ToneLevel = 16000;

class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string dir = audiotest::ScratchDir() + "/data/";
        fs::create_directories(dir);
        std::snprintf(runtime::DataDir, sizeof runtime::DataDir, "%s", dir.c_str());
        auto tone = audiotest::Pattern(22050 / 4, ToneLevel, 1);  // a quarter second, flat
        for (int n : {80, 81, 82, 83, 85, 90}) {
            audiotest::WriteWav(dir + std::to_string(n), tone, 1, 22050);
        }
        // 84 is missing: its slot stays without a sample.
        audiotest::WriteRaw(dir + "87", audiotest::Pattern(4096, 12000, 1));
        trace = audiotest::ScratchDir() + "/trace.txt";
        setenv("QUILLOMAR_TRACE", trace.c_str(), 1);
        platform::OpenTrace();
        platform::WaveOutSetVolume(0, 0xFFFFFFFFu);
        audio::StartSoundStreamer();
        audio::InitSounds();
        platform::WaveOutTap::Start(22050 * 4);
        // The mixer stamps a pause with SDL's ticks, and a stamp of 0 means "not paused":
        // a test run in the very first millisecond would see its pause ignored.
        while (SDL_GetTicks() < 5) SDL_Delay(1);
    }
    static void TearDownTestSuite() {
        audio::StopSoundStreamer();
        platform::WaveOutTap::Stop();
        // The samples keep the mixer open; close it before the process ends so that
        // the audio thread is not still running during exit.
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        while (Mix_QuerySpec(&frequency, &format, &channels)) Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Peak of the final mix while the action's sound plays.
    static int PeakDuring(const std::function<void()>& action, int ms = 400) {
        uint64_t from = platform::WaveOutTap::FramesSeen();
        action();
        WaitUntil([&] { return platform::WaveOutTap::FramesSeen() >= from + 22050 * ms / 1000; });
        return platform::WaveOutTap::Measure(from, 22050 * ms / 1000).peak;
    }
    static std::string trace;
};
std::string Sounds::trace;

TEST_F(Sounds, SlotsChannelsAndLoops) {
    ASSERT_TRUE(audio::StreamerDeviceOpen());
    struct Slot {
        int slot, channel, loops;
        bool loaded;
    } slots[] = {{0, 1, 0, true},  {1, 2, 0, true}, {2, 3, 0, true}, {3, 4, 0, true},
                 {4, 5, 0, false}, {5, 6, 0, true}, {8, 7, 2, true}};
    for (const Slot& s : slots) {
        ASSERT_NE(audio::SoundTable[s.slot], nullptr) << s.slot;
        EXPECT_EQ(audio::SoundTable[s.slot]->channel, s.channel) << s.slot;
        EXPECT_EQ(audio::SoundTable[s.slot]->loops, s.loops) << s.slot;
        EXPECT_EQ(audio::SoundTable[s.slot]->chunk != nullptr, s.loaded) << s.slot;
    }
    EXPECT_EQ(audio::SoundTable[6], nullptr);
    EXPECT_EQ(audio::SoundTable[7], nullptr);
    EXPECT_EQ(audio::MenuMusic(), audio::SoundTable[8]);
    EXPECT_GE(Mix_AllocateChannels(-1), 16);
}

// The mixer plays our files' own format, so a sample is its file's sound bytes once: no
// copy converted to two channels (twice the bytes) or to another rate.
TEST_F(Sounds, ASampleHoldsItsFileBytesOnce) {
    for (int slot : {0, 8}) {
        ASSERT_NE(audio::SoundTable[slot]->chunk, nullptr) << slot;
        EXPECT_EQ(audio::SoundTable[slot]->chunk->alen, 22050u / 4 * 2) << slot;
    }
}

TEST_F(Sounds, EffectRestartsOnItsOwnChannelAndMissingOneIsSilent) {
    audio::PlaySound(81);
    audio::PlaySound(81);
    EXPECT_EQ(audio::SoundTable[1]->channel, 2);
    EXPECT_TRUE(Mix_Playing(2));
    EXPECT_EQ(Mix_Volume(2, -1), 65);
    audio::PlaySound(84);  // no sample: nothing happens
    audio::PlaySound(79);  // no slot at all
    audio::PlaySound(82);
    EXPECT_TRUE(Mix_Playing(3));
    EXPECT_TRUE(Mix_Playing(2)) << "an effect never cuts another";
}

TEST_F(Sounds, MusicPlaysOnSevenAndPauses) {
    audio::PlaySoundEffect(audio::MenuMusic());
    EXPECT_EQ(audio::MenuMusic()->channel, 7);
    EXPECT_TRUE(Mix_Playing(7));
    audio::PauseSoundEffect(audio::MenuMusic());
    EXPECT_TRUE(Mix_Paused(7));
    EXPECT_FALSE(Mix_Paused(1));
    Mix_HaltChannel(7);
}

TEST_F(Sounds, DeviceVolumeScalesSamplesAndStream) {
    platform::WaveOutSetVolume(0, 0xFFFFFFFFu);
    audio::ScaleVolumeLevels();
    struct Case {
        int level;
        uint16_t volume;
    } cases[] = {{7, 65535}, {3, 28671}, {0, 0}};
    for (const Case& c : cases) {
        audio::ApplyVolumeLevel(c.level);
        Mix_HaltChannel(-1);  // nothing of the other tests still sounding
        int sample = PeakDuring([] { audio::PlaySound(80); });
        int stream = PeakDuring([] { audio::PlaySound(87); });
        int expectedSample = ToneLevel * 65 / 128 * c.volume / 65535;
        int expectedStream = 12000 * c.volume / 65535;
        EXPECT_NEAR(sample, expectedSample, 200) << "level " << c.level;
        EXPECT_NEAR(stream, expectedStream, 20) << "level " << c.level;
    }
    audio::RestoreDeviceVolume();
    uint32_t v = 0;
    platform::WaveOutGetVolume(0, &v);
    EXPECT_EQ(v, 0xFFFFFFFFu);
}

TEST_F(Sounds, EveryPlayIsTraced) {
    audio::PlaySound(87);
    audio::PlaySound(85);
    std::ifstream in(trace);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find(" sound 87\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" sound 85\n"), std::string::npos) << text;
}

}  // namespace
