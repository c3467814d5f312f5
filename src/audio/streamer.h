// The sound streamer: a thread that streams raw PCM files to the wave-out device.
//
// Keeps silence queued while idle, plays one file at a time in 2048-byte buffers and
// resets the output whenever the signal file is taken. Never allocates while it runs.
#pragma once

namespace audio {

constexpr int StreamBufferBytes = 2048;
constexpr int StreamBufferCount = 3;
// Longest path a request holds, terminator included.
constexpr int StreamRequestCapacity = 4352;

// Starts the thread; returns once it has tried to open the device.
void StartSoundStreamer();

// Sets the request (latest wins); a path too long for the slot is dropped.
void PostStreamRequest(const char* path);

// Ends the thread cleanly and closes the device (shutdown, after the 2000 ms wait).
void StopSoundStreamer();

// For tests and the bench: whether the device opened, and how many output resets the
// signal file has caused since the start.
bool StreamerDeviceOpen();
unsigned StreamerResetCount();

}  // namespace audio
