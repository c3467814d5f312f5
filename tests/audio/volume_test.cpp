// Device volume levels: scaled to the starting volume, applied to both channels, put back.
#include "audio/volume.h"

#include <gtest/gtest.h>

#include "platform/wave_out.h"

namespace {

uint32_t DeviceVolume() {
    uint32_t v = 0;
    EXPECT_EQ(platform::WaveOutGetVolume(0, &v), platform::WaveOk);
    return v;
}

// The low 16 bits of the starting volume are the left channel: 0x12345678 at level 7 gives 0x5678.
// Lower levels shrink in proportion, so level 1 on 0x7FFF gives 12287 * 32767 / 65535 = 6143.
TEST(Volume, LevelsScaleToTheLeftChannelOfTheStartingVolume) {
    struct Case {
        uint32_t start;
        int level;
        uint16_t expected;
    } cases[] = {
        {0xFFFFFFFFu, 7, 65535},
        {0xFFFFFFFFu, 3, 28671},
        {0xFFFFFFFFu, 0, 0},
        {0x00007FFFu, 7, 32767},
        {0xFFFF7FFFu, 1, uint16_t(12287u * 32767u / 65535u)},
        {0x00000000u, 7, 0},
        {0x12345678u, 7, 0x5678},
    };
    for (const Case& c : cases) {
        platform::WaveOutSetVolume(0, c.start);
        audio::ScaleVolumeLevels();
        EXPECT_EQ(audio::VolumeLevels[c.level], c.expected) << std::hex << c.start;
        EXPECT_EQ(DeviceVolume(), 0u) << "start-up is silent until a level is applied";
        audio::ApplyVolumeLevel(c.level);
        // Multiplying by 65537 copies the level into both halves: 28671 is 0x6FFF and becomes
        // 0x6FFF6FFF.
        EXPECT_EQ(DeviceVolume(), uint32_t(c.expected) * 65537u);
        audio::RestoreDeviceVolume();
        // The whole starting value returns, right channel included, though scaling used only the
        // left.
        EXPECT_EQ(DeviceVolume(), c.start);
    }
}

TEST(Volume, OutOfRangeLevelsTakeTheNearestEnd) {
    platform::WaveOutSetVolume(0, 0xFFFFFFFFu);
    audio::ScaleVolumeLevels();
    // Below 0 counts as 0, and 8 counts as 7.
    audio::ApplyVolumeLevel(-3);
    EXPECT_EQ(DeviceVolume(), 0u);
    audio::ApplyVolumeLevel(8);
    EXPECT_EQ(DeviceVolume(), 0xFFFFFFFFu);
    audio::RestoreDeviceVolume();
}

}  // namespace
