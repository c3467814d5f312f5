// The wave-out device: a software sound output inside the process, played through the mixer.
//
// Callers queue 16-bit PCM buffers on headers (prepare, write, unprepare); the mixer's
// stream hook plays them in order and marks each done, silence when the queue runs dry.
// The device volume (left low 16 bits, right high 16 bits) scales all of the game's
// output, mixer samples included. Only one device is open at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {

// Results of the wave-out calls.
constexpr uint32_t WaveOk = 0;
constexpr uint32_t WaveErrorBadHandle = 5;
constexpr uint32_t WaveErrorNoDevice = 6;
constexpr uint32_t WaveErrorAllocated = 4;
constexpr uint32_t WaveErrorBadFormat = 32;
constexpr uint32_t WaveErrorStillPlaying = 33;
constexpr uint32_t WaveErrorUnprepared = 34;
constexpr uint32_t WaveErrorInvalidParam = 11;

// Header flags.
constexpr uint32_t WaveHeaderDone = 0x01;
constexpr uint32_t WaveHeaderPrepared = 0x02;
constexpr uint32_t WaveHeaderInQueue = 0x10;

constexpr uint16_t WaveFormatPcm = 1;

struct WaveFormat {
    uint16_t formatTag = WaveFormatPcm;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;
};

// One buffer handed to the device. flags is written by the audio thread when the
// buffer has been played, so it is atomic; the rest belongs to the caller while the
// header is not queued.
struct WaveHeader {
    char* data = nullptr;
    uint32_t bufferLength = 0;
    std::atomic<uint32_t> flags{0};
    // Owned by the device while queued.
    uint32_t played = 0;
};

struct WaveOutDevice;
using WaveOutHandle = WaveOutDevice*;

// Opens the device with a PCM format (mono or stereo, 8 or 16 bits); the mixer is
// opened (counted) and its stream hook taken. Fails when already open.
uint32_t WaveOutOpen(WaveOutHandle* handle, const WaveFormat& format);
// Resets and closes; the stream hook is given back and the mixer closed once.
uint32_t WaveOutClose(WaveOutHandle handle);
uint32_t WaveOutPrepareHeader(WaveOutHandle handle, WaveHeader* header);
// Fails with WaveErrorStillPlaying while the header is queued.
uint32_t WaveOutUnprepareHeader(WaveOutHandle handle, WaveHeader* header);
// Queues a prepared header; it is marked done once all of it has been played.
uint32_t WaveOutWrite(WaveOutHandle handle, WaveHeader* header);
// Drops everything queued: every queued header comes back marked done.
uint32_t WaveOutReset(WaveOutHandle handle);

// The device-wide volume (left low 16 bits, right high 16 bits). deviceId 0 is the
// only device. It starts as the player's own volume: full, or the "Volume" value of
// the game's registry key (a number; one 16-bit value sets both channels).
uint32_t WaveOutGetVolume(uint32_t deviceId, uint32_t* volume);
uint32_t WaveOutSetVolume(uint32_t deviceId, uint32_t volume);
// The volume the device had when the process started.
uint32_t WaveOutStartingVolume();

// The frames of one mixer block, for every Mix_OpenAudio: 2048 (93 ms at 22050 Hz), so
// that a busy machine may keep the audio thread waiting that long before the sound
// server runs dry.
constexpr int MixerBlockFrames = 2048;
// The mixer's output: the format of every sound file of the game (16-bit mono 22050 Hz),
// so that a loaded sample holds its own bytes, with no converted copy.
constexpr int MixerRate = 22050;
constexpr int MixerChannels = 1;

// Makes the device volume apply to the mixer's final output; called after every
// successful Mix_OpenAudio (harmless when repeated).
void WaveOutAttachMixer();

// Mix_OpenAudio as every opener of the mixer takes it: once it has failed (no sound
// device) it is not tried again, and that failure is said once on stderr; the sound
// library's own lines are kept off stderr. True when the mixer is open (one more
// reference, closed by Mix_CloseAudio).
bool OpenMixer();
// True once an open of the mixer has failed: the game plays without sound.
bool SoundDeviceMissing();

// For tests: when set before WaveOutOpen, the device takes no mixer hook and plays
// only when WaveOutRender is called (deterministic, no audio thread).
void SetWaveOutManualPull(bool manual);
// Produces frames of 16-bit stereo output from the queue (the body of the stream
// hook), then applies the device volume like the final mix does.
void WaveOutRender(int16_t* stereo, size_t frames);

// The tap on the final output: every frame the mixer produces, after the device
// volume, goes into a ring buffer. QUILLOMAR_AUDIO_TAP=FILE also appends one line per
// mixer block: "<ms since open> <frame> <peak> <rms>" (peak and rms of |sample|, 0..32768,
// over both channels of the block, frame counted from the first block), and the
// sound side notes what it starts as "mark <frame> <text>" lines.
namespace WaveOutTap {
struct Level {
    int peak = 0;       // 0..32768
    double rms = 0.0;   // 0..32768
    size_t frames = 0;  // frames measured
};
// Starts capturing into a ring of capacityFrames stereo frames (replacing any earlier one).
void Start(size_t capacityFrames);
void Stop();
// Frames seen since Start.
uint64_t FramesSeen();
// Level over frames [from, from + count) counted since Start, as far as the ring still holds.
Level Measure(uint64_t from, size_t count);
// Called by the mixer side with each finished block (stereo, or mono taken as both sides).
void Feed(const int16_t* samples, size_t frames, int channels = 2);
// Writes "mark <frames so far> <text>" to the tap file, if there is one.
void Mark(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace WaveOutTap

}  // namespace platform
