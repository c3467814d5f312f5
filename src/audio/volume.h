// Device volume levels: the options' eight levels, scaled to the volume the device started with.
#pragma once

#include <cstdint>

namespace audio {

constexpr int VolumeLevelCount = 8;
extern uint16_t VolumeLevels[VolumeLevelCount];

// Remembers the device volume, scales the levels to its left channel and silences
// the device until ApplyVolumeLevel.
void ScaleVolumeLevels();

// Both channels to VolumeLevels[level]; a level outside 0..7 is taken as the nearest.
void ApplyVolumeLevel(int level);

// Puts back the volume remembered by ScaleVolumeLevels.
void RestoreDeviceVolume();

}  // namespace audio
