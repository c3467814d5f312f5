// Device volume levels scaled to the device's own volume, and putting that volume back.
#include "audio/volume.h"

#include "platform/wave_out.h"

namespace audio {
namespace {

constexpr uint16_t BaseLevels[VolumeLevelCount] = {0,     12287, 20479, 28671,
                                                   36863, 45055, 53247, 65535};
uint32_t savedDeviceVolume = 0xFFFFFFFFu;
bool saved = false;

}  // namespace

uint16_t VolumeLevels[VolumeLevelCount] = {0, 12287, 20479, 28671, 36863, 45055, 53247, 65535};

void ScaleVolumeLevels() {
    uint32_t volume = 0;
    if (platform::WaveOutGetVolume(0, &volume) != platform::WaveOk) return;
    savedDeviceVolume = volume;
    saved = true;
    uint32_t left = volume & 0xFFFF;
    // Scaled from the base table, so that a second call does not scale twice.
    for (int i = 0; i < VolumeLevelCount; ++i) {
        VolumeLevels[i] = static_cast<uint16_t>(uint32_t(BaseLevels[i]) * left / 65535u);
    }
    platform::WaveOutSetVolume(0, 0);
}

void ApplyVolumeLevel(int level) {
    if (level < 0) level = 0;
    if (level >= VolumeLevelCount) level = VolumeLevelCount - 1;
    platform::WaveOutSetVolume(0, uint32_t(VolumeLevels[level]) * 65537u);
}

void RestoreDeviceVolume() {
    if (saved) platform::WaveOutSetVolume(0, savedDeviceVolume);
}

}  // namespace audio
