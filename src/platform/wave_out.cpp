// The wave-out device: a header queue played by the mixer's stream hook, and the device volume.
#include "platform/wave_out.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/registry.h"

namespace platform {

struct WaveOutDevice {
    WaveFormat format;
    bool open = false;
    bool hooked = false;
    // Guards the queue; taken by the audio thread, never held around a Mix_* call.
    std::mutex queueMutex;
    static constexpr size_t Capacity = 64;
    WaveHeader* queue[Capacity] = {};
    size_t head = 0;
    size_t count = 0;
    // Rate conversion from the stream's rate to the mixer's (nearest sample).
    uint32_t phase = 0;
};

namespace {

WaveOutDevice device;
std::mutex openMutex;
bool manualPull = false;

std::atomic<int> mixerRate{22050};
std::atomic<int> mixerChannels{2};

std::once_flag volumeOnce;
std::atomic<uint32_t> deviceVolume{0xFFFFFFFFu};
uint32_t startingVolume = 0xFFFFFFFFu;

void LoadStartingVolume() {
    std::call_once(volumeOnce, [] {
        std::string text;
        if (RegistryReadString(GameRegistryKey, "Volume", text) && !text.empty()) {
            char* end = nullptr;
            unsigned long long value = std::strtoull(text.c_str(), &end, 0);
            if (end && *end == 0 && value <= 0xFFFFFFFFull) {
                uint32_t v = static_cast<uint32_t>(value);
                if (v <= 0xFFFF) v = v | (v << 16);
                startingVolume = v;
            }
        }
        deviceVolume.store(startingVolume);
    });
}

bool ValidFormat(const WaveFormat& f) {
    if (f.formatTag != WaveFormatPcm) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
    if (f.samplesPerSec < 1000 || f.samplesPerSec > 192000) return false;
    return true;
}

bool ValidHandle(WaveOutHandle handle) {
    return handle == &device && device.open;
}

// One sample of the header at frame index, as 16-bit left and right.
void ReadFrame(const WaveFormat& f, const WaveHeader* h, uint32_t frame, int16_t& l, int16_t& r) {
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(h->data) + size_t(frame) * f.blockAlign;
    auto sample = [&](int i) -> int16_t {
        if (f.bitsPerSample == 8) return static_cast<int16_t>((int(p[i]) - 128) << 8);
        return static_cast<int16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    };
    l = sample(0);
    r = f.channels == 2 ? sample(1) : l;
}

void PopFront() {
    WaveHeader* h = device.queue[device.head];
    device.queue[device.head] = nullptr;
    device.head = (device.head + 1) % WaveOutDevice::Capacity;
    --device.count;
    h->flags.store((h->flags.load() & ~WaveHeaderInQueue) | WaveHeaderDone,
                   std::memory_order_release);
}

// Fills frames of output (channels per frame) from the queue, silence when it runs dry.
void Produce(int16_t* out, size_t frames, int channels, int rate) {
    std::lock_guard<std::mutex> guard(device.queueMutex);
    const WaveFormat& f = device.format;
    size_t i = 0;
    while (i < frames) {
        // Finished (or empty) buffers come back as soon as they are reached.
        while (device.count > 0) {
            WaveHeader* h = device.queue[device.head];
            if (h->played + f.blockAlign <= h->bufferLength) break;
            PopFront();
        }
        if (device.count == 0) break;
        WaveHeader* h = device.queue[device.head];
        int16_t l, r;
        ReadFrame(f, h, h->played / f.blockAlign, l, r);
        if (channels == 1) {
            out[i] = static_cast<int16_t>((int(l) + int(r)) / 2);
        } else {
            out[2 * i] = l;
            out[2 * i + 1] = r;
        }
        ++i;
        device.phase += f.samplesPerSec;
        while (device.phase >= uint32_t(rate)) {
            device.phase -= rate;
            h->played += f.blockAlign;
            if (h->played + f.blockAlign > h->bufferLength) break;
        }
    }
    if (i < frames) std::memset(out + i * channels, 0, (frames - i) * channels * sizeof(int16_t));
    // A buffer played to its end is done at once, not when the next block starts.
    while (device.count > 0) {
        WaveHeader* h = device.queue[device.head];
        if (h->played + f.blockAlign <= h->bufferLength) break;
        PopFront();
    }
}

void ApplyVolume(int16_t* samples, size_t frames, int channels) {
    uint32_t v = deviceVolume.load(std::memory_order_relaxed);
    if (v == 0xFFFFFFFFu) return;
    int64_t left = v & 0xFFFF;
    int64_t right = v >> 16;
    for (size_t i = 0; i < frames; ++i) {
        if (channels == 1) {
            samples[i] = static_cast<int16_t>(samples[i] * left / 65535);
        } else {
            samples[2 * i] = static_cast<int16_t>(samples[2 * i] * left / 65535);
            samples[2 * i + 1] = static_cast<int16_t>(samples[2 * i + 1] * right / 65535);
        }
    }
}

void StreamHook(void*, Uint8* stream, int len) {
    int channels = mixerChannels.load(std::memory_order_relaxed);
    size_t frames = size_t(len) / (sizeof(int16_t) * channels);
    Produce(reinterpret_cast<int16_t*>(stream), frames, channels,
            mixerRate.load(std::memory_order_relaxed));
}

void PostMix(void*, Uint8* stream, int len) {
    int channels = mixerChannels.load(std::memory_order_relaxed);
    size_t frames = size_t(len) / (sizeof(int16_t) * channels);
    int16_t* samples = reinterpret_cast<int16_t*>(stream);
    ApplyVolume(samples, frames, channels);
    if (channels == 2) {
        WaveOutTap::Feed(samples, frames);
    }
}

// ---- the tap

struct Tap {
    std::mutex mutex;
    std::unique_ptr<int16_t[]> ring;  // stereo frames
    size_t capacity = 0;
    uint64_t seen = 0;
    FILE* file = nullptr;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
Tap tap;
std::once_flag tapFileOnce;

void OpenTapFile() {
    std::call_once(tapFileOnce, [] {
        const char* name = std::getenv("QUILLOMAR_AUDIO_TAP");
        if (name && *name) {
            tap.file = std::fopen(name, "w");
            tap.start = std::chrono::steady_clock::now();
        }
    });
}

}  // namespace

uint32_t WaveOutOpen(WaveOutHandle* handle, const WaveFormat& format) {
    if (!handle) return WaveErrorInvalidParam;
    *handle = nullptr;
    if (!ValidFormat(format)) return WaveErrorBadFormat;
    std::lock_guard<std::mutex> guard(openMutex);
    if (device.open) return WaveErrorAllocated;
    LoadStartingVolume();
    {
        std::lock_guard<std::mutex> q(device.queueMutex);
        device.format = format;
        device.head = device.count = 0;
        device.phase = 0;
    }
    device.hooked = false;
    if (!manualPull) {
        if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024) < 0) return WaveErrorNoDevice;
        WaveOutAttachMixer();
        Mix_HookMusic(StreamHook, nullptr);
        device.hooked = true;
    }
    device.open = true;
    *handle = &device;
    return WaveOk;
}

uint32_t WaveOutClose(WaveOutHandle handle) {
    std::lock_guard<std::mutex> guard(openMutex);
    if (!ValidHandle(handle)) return WaveErrorBadHandle;
    WaveOutReset(handle);
    if (device.hooked) {
        Mix_HookMusic(nullptr, nullptr);
        Mix_CloseAudio();
        device.hooked = false;
    }
    device.open = false;
    return WaveOk;
}

uint32_t WaveOutPrepareHeader(WaveOutHandle handle, WaveHeader* header) {
    if (!ValidHandle(handle)) return WaveErrorBadHandle;
    if (!header || (!header->data && header->bufferLength > 0)) return WaveErrorInvalidParam;
    uint32_t flags = header->flags.load(std::memory_order_acquire);
    if (flags & WaveHeaderInQueue) return WaveErrorStillPlaying;
    header->flags.store(flags | WaveHeaderPrepared, std::memory_order_release);
    return WaveOk;
}

uint32_t WaveOutUnprepareHeader(WaveOutHandle handle, WaveHeader* header) {
    if (!ValidHandle(handle)) return WaveErrorBadHandle;
    if (!header) return WaveErrorInvalidParam;
    uint32_t flags = header->flags.load(std::memory_order_acquire);
    if (flags & WaveHeaderInQueue) return WaveErrorStillPlaying;
    header->flags.store(flags & ~WaveHeaderPrepared, std::memory_order_release);
    return WaveOk;
}

uint32_t WaveOutWrite(WaveOutHandle handle, WaveHeader* header) {
    if (!ValidHandle(handle)) return WaveErrorBadHandle;
    if (!header) return WaveErrorInvalidParam;
    std::lock_guard<std::mutex> guard(device.queueMutex);
    uint32_t flags = header->flags.load(std::memory_order_acquire);
    if (!(flags & WaveHeaderPrepared)) return WaveErrorUnprepared;
    if (flags & WaveHeaderInQueue) return WaveErrorStillPlaying;
    if (device.count == WaveOutDevice::Capacity) return WaveErrorInvalidParam;
    header->played = 0;
    header->flags.store((flags & ~WaveHeaderDone) | WaveHeaderInQueue, std::memory_order_release);
    device.queue[(device.head + device.count) % WaveOutDevice::Capacity] = header;
    ++device.count;
    return WaveOk;
}

uint32_t WaveOutReset(WaveOutHandle handle) {
    if (!ValidHandle(handle)) return WaveErrorBadHandle;
    std::lock_guard<std::mutex> guard(device.queueMutex);
    while (device.count > 0) PopFront();
    device.head = 0;
    device.phase = 0;
    return WaveOk;
}

uint32_t WaveOutGetVolume(uint32_t deviceId, uint32_t* volume) {
    if (deviceId != 0) return WaveErrorBadHandle;
    if (!volume) return WaveErrorInvalidParam;
    LoadStartingVolume();
    *volume = deviceVolume.load();
    return WaveOk;
}

uint32_t WaveOutSetVolume(uint32_t deviceId, uint32_t volume) {
    if (deviceId != 0) return WaveErrorBadHandle;
    LoadStartingVolume();
    deviceVolume.store(volume);
    return WaveOk;
}

uint32_t WaveOutStartingVolume() {
    LoadStartingVolume();
    return startingVolume;
}

void WaveOutAttachMixer() {
    LoadStartingVolume();
    OpenTapFile();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) && rate > 0 && channels > 0) {
        mixerRate.store(rate);
        mixerChannels.store(channels);
    }
    Mix_SetPostMix(PostMix, nullptr);
}

void SetWaveOutManualPull(bool manual) {
    std::lock_guard<std::mutex> guard(openMutex);
    manualPull = manual;
}

void WaveOutRender(int16_t* stereo, size_t frames) {
    Produce(stereo, frames, 2, 22050);
    ApplyVolume(stereo, frames, 2);
    WaveOutTap::Feed(stereo, frames);
}

namespace WaveOutTap {

void Start(size_t capacityFrames) {
    std::lock_guard<std::mutex> guard(tap.mutex);
    tap.ring.reset(capacityFrames ? new int16_t[capacityFrames * 2]() : nullptr);
    tap.capacity = capacityFrames;
    tap.seen = 0;
}

void Stop() {
    std::lock_guard<std::mutex> guard(tap.mutex);
    tap.ring.reset();
    tap.capacity = 0;
}

uint64_t FramesSeen() {
    std::lock_guard<std::mutex> guard(tap.mutex);
    return tap.seen;
}

Level Measure(uint64_t from, size_t count) {
    std::lock_guard<std::mutex> guard(tap.mutex);
    Level level;
    if (!tap.capacity) return level;
    uint64_t oldest = tap.seen > tap.capacity ? tap.seen - tap.capacity : 0;
    uint64_t begin = from < oldest ? oldest : from;
    uint64_t end = from + count < tap.seen ? from + count : tap.seen;
    double sum = 0;
    for (uint64_t f = begin; f < end; ++f) {
        const int16_t* s = &tap.ring[(f % tap.capacity) * 2];
        for (int c = 0; c < 2; ++c) {
            int a = std::abs(int(s[c]));
            if (a > level.peak) level.peak = a;
            sum += double(a) * a;
        }
    }
    if (end > begin) {
        level.frames = size_t(end - begin);
        level.rms = std::sqrt(sum / (2.0 * double(end - begin)));
    }
    return level;
}

void Feed(const int16_t* stereo, size_t frames) {
    std::lock_guard<std::mutex> guard(tap.mutex);
    if (tap.file) {
        int peak = 0;
        double sum = 0;
        for (size_t i = 0; i < frames * 2; ++i) {
            int a = std::abs(int(stereo[i]));
            if (a > peak) peak = a;
            sum += double(a) * a;
        }
        long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - tap.start)
                           .count());
        std::fprintf(tap.file, "%ld %llu %d %.1f\n", ms, (unsigned long long)tap.seen, peak,
                     frames ? std::sqrt(sum / double(frames * 2)) : 0.0);
        std::fflush(tap.file);
    }
    if (tap.capacity) {
        for (size_t i = 0; i < frames; ++i) {
            size_t slot = size_t((tap.seen + i) % tap.capacity) * 2;
            tap.ring[slot] = stereo[2 * i];
            tap.ring[slot + 1] = stereo[2 * i + 1];
        }
    }
    tap.seen += frames;
}

void Mark(const char* format, ...) {
    OpenTapFile();
    std::lock_guard<std::mutex> guard(tap.mutex);
    if (!tap.file) return;
    std::fprintf(tap.file, "mark %llu ", (unsigned long long)tap.seen);
    va_list args;
    va_start(args, format);
    std::vfprintf(tap.file, format, args);
    va_end(args);
    std::fputc('\n', tap.file);
    std::fflush(tap.file);
}

}  // namespace WaveOutTap

}  // namespace platform
