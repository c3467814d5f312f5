// Shared set-up of the audio tests: a private device root and helpers to hear the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// The device root every audio test uses (made before any test runs).
const std::string& DeviceRoot();
// A scratch directory of this test process.
const std::string& ScratchDir();

// Writes raw 16-bit little-endian mono samples to path.
void WriteRaw(const std::string& path, const std::vector<int16_t>& samples);
// A 16-bit PCM WAV file.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate);

// Samples first, first + 1, ... wrapping inside [first, first + span): never zero, so
// they stand out from silence.
std::vector<int16_t> Pattern(int count, int first, int span);

}  // namespace audiotest
