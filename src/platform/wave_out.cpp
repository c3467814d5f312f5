// The wave-out device: a header queue played by the mixer's stream hook, and the device volume.
#include "platform/wave_out.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/registry.h"

namespace platform {

struct WaveOutDevice {
    WaveFormat format;
    bool open = false;
    bool hooked = false;
    // The audio thread plays the queue while it holds playMutex; it only ever tries it,
    // so it never waits on the streamer or the main thread. A reset or an open holds it
    // while it empties the queue: a block that finds it held plays silence, which is what
    // the reset was about to make of the queue anyway.
    std::mutex playMutex;
    // Serialises the callers that add to the queue; the audio thread never takes it.
    std::mutex writeMutex;
    static constexpr size_t Capacity = 64;
    WaveHeader* queue[Capacity] = {};
    // One writer adds at tail, the audio thread takes from head: a ring without a lock.
    std::atomic<size_t> head{0};
    std::atomic<size_t> tail{0};
    // Rate conversion from the stream's rate to the mixer's (nearest sample).
    uint32_t phase = 0;
};

namespace {

WaveOutDevice device;
std::mutex openMutex;
bool manualPull = false;

std::atomic<int> mixerRate{MixerRate};
std::atomic<int> mixerChannels{MixerChannels};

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

// Takes the oldest queued header off and marks it done; by whoever holds playMutex.
void PopFront() {
    const size_t head = device.head.load(std::memory_order_relaxed);
    WaveHeader* h = device.queue[head % WaveOutDevice::Capacity];
    device.queue[head % WaveOutDevice::Capacity] = nullptr;
    h->flags.store((h->flags.load() & ~WaveHeaderInQueue) | WaveHeaderDone,
                   std::memory_order_release);
    device.head.store(head + 1, std::memory_order_release);
}

// The oldest queued header, or null when the queue is empty; by whoever holds playMutex.
WaveHeader* Front() {
    const size_t head = device.head.load(std::memory_order_relaxed);
    if (head == device.tail.load(std::memory_order_acquire)) return nullptr;
    return device.queue[head % WaveOutDevice::Capacity];
}

// Fills frames of output (channels per frame) from the queue, silence when it runs dry.
// Runs on the audio thread: no waiting, no allocation, no files.
void Produce(int16_t* out, size_t frames, int channels, int rate) {
    std::unique_lock<std::mutex> playing(device.playMutex, std::try_to_lock);
    if (!playing.owns_lock()) {
        std::memset(out, 0, frames * channels * sizeof(int16_t));
        return;
    }
    const WaveFormat& f = device.format;
    size_t i = 0;
    while (i < frames) {
        // Finished (or empty) buffers come back as soon as they are reached.
        WaveHeader* h = Front();
        while (h && h->played + f.blockAlign > h->bufferLength) {
            PopFront();
            h = Front();
        }
        if (!h) break;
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
    for (WaveHeader* h = Front(); h && h->played + f.blockAlign > h->bufferLength; h = Front())
        PopFront();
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

// The audio thread must be given the processor as soon as a block is due, even when
// every core is busy: real-time round robin when the system allows it to us (root, or a
// limit RLIMIT_RTPRIO above 0), otherwise the lowest nice value RLIMIT_NICE allows. Once,
// on the thread's first block; a refusal leaves it as it was.
void RaiseAudioThreadPriority() {
    static std::atomic<bool> raised{false};
    if (raised.exchange(true, std::memory_order_relaxed)) return;
    rlimit realtime = {};
    const bool root = geteuid() == 0;
    if (root || (getrlimit(RLIMIT_RTPRIO, &realtime) == 0 && realtime.rlim_cur > 0)) {
        sched_param param = {};
        param.sched_priority = root ? 10 : int(std::min<rlim_t>(realtime.rlim_cur, 10));
        if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) return;
    }
    rlimit nice = {};
    if (getrlimit(RLIMIT_NICE, &nice) != 0) return;
    const int lowest = nice.rlim_cur == RLIM_INFINITY ? -20 : 20 - int(std::min<rlim_t>(nice.rlim_cur, 40));
    const pid_t thread = pid_t(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0 && lowest < now) setpriority(PRIO_PROCESS, id_t(thread), lowest);
}

void StreamHook(void*, Uint8* stream, int len) {
    RaiseAudioThreadPriority();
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
    WaveOutTap::Feed(samples, frames, channels);
}

// ---- the tap
//
// Feed runs on the audio thread, so it takes no lock, allocates nothing and writes no
// file: frames go into the ring (published by Start through an atomic pointer, and
// taken back only once no Feed is using it), and each block's figures go to a ring of
// records that a writer thread of its own puts into the tap file with the marks.

struct TapRing {
    static constexpr uint64_t Unset = ~uint64_t(0);
    std::unique_ptr<int16_t[]> frames;  // stereo
    size_t capacity = 0;
    // The count of frames fed when this ring took its first block.
    std::atomic<uint64_t> first{Unset};
};

// A block as the audio thread left it for the writer: when, which frames, and where its
// frames wait in the file ring (the figures are worked out by the writer).
struct BlockLine {
    long ms;
    uint64_t frame;
    uint64_t at;  // the first of its frames in Tap::fileFrames, counted since the start
    size_t frames;
};

struct Tap {
    std::mutex mutex;  // Start, Stop, Measure, FramesSeen; never the audio thread
    std::atomic<TapRing*> ring{nullptr};
    std::atomic<int> feeding{0};   // Feeds running now
    std::atomic<uint64_t> fed{0};  // frames fed since the process started (Feed alone writes)
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // The tap file and its writer.
    FILE* file = nullptr;
    static constexpr size_t LineCapacity = 8192;  // about six minutes of blocks
    BlockLine lines[LineCapacity];
    std::atomic<size_t> lineHead{0}, lineTail{0};
    // The frames of the blocks waiting for the writer (stereo), about 12 s of them.
    static constexpr size_t FileFrameCapacity = size_t(1) << 18;
    std::unique_ptr<int16_t[]> fileFrames;
    std::atomic<uint64_t> fileFramesIn{0}, fileFramesOut{0};
    // The writer's own: the last frame it saw (for the step across blocks) and the run of
    // silent frames going on.
    uint64_t nextFrame = ~uint64_t(0);
    int16_t last[2] = {0, 0};
    size_t zeroRun = 0;
    // Marks waiting for the writer: a fixed table, so that marking allocates nothing
    // (the streamer marks too).
    struct MarkLine {
        char text[320];
    };
    static constexpr size_t MarkCapacity = 256;
    std::mutex markMutex;
    MarkLine marks[MarkCapacity];
    size_t markCount = 0;
    std::thread writer;
    std::mutex writerMutex;
    std::condition_variable writerWake;
    bool writerStop = false;
};
Tap tap;
std::once_flag tapFileOnce;

// Writes the marks taken so far and the block lines fed so far.
void WriteTapLines() {
    static Tap::MarkLine marks[Tap::MarkCapacity];  // the writer's alone
    size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(tap.markMutex);
        count = tap.markCount;
        std::memcpy(marks, tap.marks, count * sizeof marks[0]);
        tap.markCount = 0;
    }
    for (size_t i = 0; i < count; ++i) std::fputs(marks[i].text, tap.file);
    size_t head = tap.lineHead.load(std::memory_order_relaxed);
    const size_t tail = tap.lineTail.load(std::memory_order_acquire);
    for (; head != tail; ++head) {
        const BlockLine& line = tap.lines[head % Tap::LineCapacity];
        // Peak and RMS of the block, its largest step from one frame to the next (from the
        // block before when it follows on) and the longest run of silent frames reaching
        // into it.
        int peak = 0, step = 0;
        double sum = 0;
        size_t longestZeroRun = 0;
        if (line.frame != tap.nextFrame) tap.zeroRun = 0;
        const bool follows = line.frame == tap.nextFrame;
        for (size_t i = 0; i < line.frames; ++i) {
            const int16_t* s = &tap.fileFrames[((line.at + i) % Tap::FileFrameCapacity) * 2];
            for (int c = 0; c < 2; ++c) {
                const int a = std::abs(int(s[c]));
                peak = std::max(peak, a);
                sum += double(a) * a;
                if (i > 0 || follows) step = std::max(step, std::abs(int(s[c]) - int(tap.last[c])));
                tap.last[c] = s[c];
            }
            tap.zeroRun = s[0] == 0 && s[1] == 0 ? tap.zeroRun + 1 : 0;
            longestZeroRun = std::max(longestZeroRun, tap.zeroRun);
        }
        tap.fileFramesOut.store(line.at + line.frames, std::memory_order_release);
        tap.nextFrame = line.frame + line.frames;
        const double rms = line.frames ? std::sqrt(sum / double(line.frames * 2)) : 0.0;
        std::fprintf(tap.file, "%ld %llu %d %.1f %d %zu\n", line.ms,
                     (unsigned long long)line.frame, peak, rms, step, longestZeroRun);
    }
    tap.lineHead.store(head, std::memory_order_release);
    std::fflush(tap.file);
}

void RunTapWriter() {
    std::unique_lock<std::mutex> lock(tap.writerMutex);
    while (!tap.writerStop) {
        tap.writerWake.wait_for(lock, std::chrono::milliseconds(5));
        lock.unlock();
        WriteTapLines();
        lock.lock();
    }
}

// At the end of the process: what is still waiting reaches the file.
void StopTapWriter() {
    if (!tap.writer.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(tap.writerMutex);
        tap.writerStop = true;
    }
    tap.writerWake.notify_all();
    tap.writer.join();
    WriteTapLines();
}

void OpenTapFile() {
    std::call_once(tapFileOnce, [] {
        const char* name = std::getenv("QUILLOMAR_AUDIO_TAP");
        if (name && *name) {
            tap.file = std::fopen(name, "w");
            tap.start = std::chrono::steady_clock::now();
            if (tap.file) {
                tap.fileFrames.reset(new int16_t[Tap::FileFrameCapacity * 2]());
                tap.writer = std::thread(RunTapWriter);
                std::atexit(StopTapWriter);
            }
        }
    });
}

// Takes the ring away from Feed; the caller owns what it returns.
TapRing* TakeRing() {
    TapRing* old = tap.ring.exchange(nullptr);
    while (tap.feeding.load() != 0) std::this_thread::yield();
    return old;
}

}  // namespace

namespace {

bool mixerFailed = false;

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA, which SDL loads when no sound server answers, writes each failed attempt to
// stderr (eight lines a try); its handler is set to one that says nothing.
void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(IgnoreAlsaError);
    // Kept loaded: SDL's own load of the library shares this one and its handler.
}

}  // namespace

bool OpenMixer() {
    if (mixerFailed) return false;
    QuietAlsa();
    if (Mix_OpenAudio(MixerRate, AUDIO_S16LSB, MixerChannels, MixerBlockFrames) == 0) {
        WaveOutAttachMixer();
        return true;
    }
    mixerFailed = true;
    std::fprintf(stderr, "quillomar: no sound device (%s): playing without sound\n",
                 Mix_GetError());
    return false;
}

bool SoundDeviceMissing() {
    return mixerFailed;
}

uint32_t WaveOutOpen(WaveOutHandle* handle, const WaveFormat& format) {
    if (!handle) return WaveErrorInvalidParam;
    *handle = nullptr;
    if (!ValidFormat(format)) return WaveErrorBadFormat;
    std::lock_guard<std::mutex> guard(openMutex);
    if (device.open) return WaveErrorAllocated;
    LoadStartingVolume();
    {
        std::lock_guard<std::mutex> playing(device.playMutex);
        std::lock_guard<std::mutex> writing(device.writeMutex);
        device.format = format;
        device.head.store(0);
        device.tail.store(0);
        device.phase = 0;
    }
    device.hooked = false;
    if (!manualPull) {
        if (!OpenMixer()) return WaveErrorNoDevice;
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
    std::lock_guard<std::mutex> guard(device.writeMutex);
    uint32_t flags = header->flags.load(std::memory_order_acquire);
    if (!(flags & WaveHeaderPrepared)) return WaveErrorUnprepared;
    if (flags & WaveHeaderInQueue) return WaveErrorStillPlaying;
    const size_t tail = device.tail.load(std::memory_order_relaxed);
    if (tail - device.head.load(std::memory_order_acquire) == WaveOutDevice::Capacity)
        return WaveErrorInvalidParam;
    header->played = 0;
    header->flags.store((flags & ~WaveHeaderDone) | WaveHeaderInQueue, std::memory_order_release);
    device.queue[tail % WaveOutDevice::Capacity] = header;
    device.tail.store(tail + 1, std::memory_order_release);
    return WaveOk;
}

uint32_t WaveOutReset(WaveOutHandle handle) {
    if (!ValidHandle(handle)) return WaveErrorBadHandle;
    // Waits for a block being played to end; the audio thread meanwhile plays silence.
    std::lock_guard<std::mutex> playing(device.playMutex);
    std::lock_guard<std::mutex> writing(device.writeMutex);
    while (Front()) PopFront();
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
    TapRing* fresh = nullptr;
    if (capacityFrames) {
        fresh = new TapRing;
        fresh->frames.reset(new int16_t[capacityFrames * 2]());
        fresh->capacity = capacityFrames;
    }
    delete TakeRing();
    tap.ring.store(fresh);
}

void Stop() {
    std::lock_guard<std::mutex> guard(tap.mutex);
    delete TakeRing();
}

namespace {

// Frames the ring has taken since Start.
uint64_t RingFrames(const TapRing* ring) {
    const uint64_t first = ring ? ring->first.load(std::memory_order_acquire) : TapRing::Unset;
    if (first == TapRing::Unset) return 0;
    return tap.fed.load(std::memory_order_acquire) - first;
}

}  // namespace

uint64_t FramesSeen() {
    std::lock_guard<std::mutex> guard(tap.mutex);
    return RingFrames(tap.ring.load());
}

Level Measure(uint64_t from, size_t count) {
    std::lock_guard<std::mutex> guard(tap.mutex);
    Level level;
    const TapRing* ring = tap.ring.load();
    if (!ring) return level;
    const uint64_t seen = RingFrames(ring);
    // The oldest frames may be overwritten by the block being fed; leave them out.
    const uint64_t keep = ring->capacity > 8192 ? ring->capacity - 4096 : ring->capacity / 2;
    uint64_t oldest = seen > keep ? seen - keep : 0;
    uint64_t begin = from < oldest ? oldest : from;
    uint64_t end = from + count < seen ? from + count : seen;
    double sum = 0;
    for (uint64_t f = begin; f < end; ++f) {
        const int16_t* s = &ring->frames[(f % ring->capacity) * 2];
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

void Feed(const int16_t* samples, size_t frames, int channels) {
    // A mono block is taken as both channels of the same sample.
    const size_t step = channels == 1 ? 1 : 2;
    const size_t right = channels == 1 ? 0 : 1;
    tap.feeding.fetch_add(1);
    const uint64_t fed = tap.fed.load(std::memory_order_relaxed);
    if (TapRing* ring = tap.ring.load()) {
        uint64_t first = ring->first.load(std::memory_order_relaxed);
        if (first == TapRing::Unset) {
            first = fed;
            ring->first.store(first, std::memory_order_release);
        }
        for (size_t i = 0; i < frames; ++i) {
            size_t slot = size_t((fed - first + i) % ring->capacity) * 2;
            ring->frames[slot] = samples[step * i];
            ring->frames[slot + 1] = samples[step * i + right];
        }
    }
    if (tap.file) {
        const size_t tail = tap.lineTail.load(std::memory_order_relaxed);
        const uint64_t in = tap.fileFramesIn.load(std::memory_order_relaxed);
        // A writer that fell a whole ring behind loses lines rather than stall the audio;
        // the figures of a block are the writer's to work out.
        if (tail - tap.lineHead.load(std::memory_order_acquire) < Tap::LineCapacity &&
            in + frames - tap.fileFramesOut.load(std::memory_order_acquire) <=
                Tap::FileFrameCapacity) {
            for (size_t i = 0; i < frames; ++i) {
                int16_t* slot = &tap.fileFrames[((in + i) % Tap::FileFrameCapacity) * 2];
                slot[0] = samples[step * i];
                slot[1] = samples[step * i + right];
            }
            BlockLine& line = tap.lines[tail % Tap::LineCapacity];
            line.ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - tap.start)
                               .count());
            line.frame = fed;
            line.at = in;
            line.frames = frames;
            tap.fileFramesIn.store(in + frames, std::memory_order_relaxed);
            tap.lineTail.store(tail + 1, std::memory_order_release);
        }
    }
    tap.fed.store(fed + frames, std::memory_order_release);
    tap.feeding.fetch_sub(1);
}

void Mark(const char* format, ...) {
    OpenTapFile();
    if (!tap.file) return;
    Tap::MarkLine line;
    const int head = std::snprintf(line.text, sizeof line.text, "mark %llu ",
                                   (unsigned long long)tap.fed.load(std::memory_order_acquire));
    va_list args;
    va_start(args, format);
    std::vsnprintf(line.text + head, sizeof line.text - size_t(head) - 1, format, args);
    va_end(args);
    std::strcat(line.text, "\n");
    std::lock_guard<std::mutex> guard(tap.markMutex);
    // A writer that fell a whole table behind loses marks rather than make anyone wait.
    if (tap.markCount < Tap::MarkCapacity) tap.marks[tap.markCount++] = line;
}

}  // namespace WaveOutTap

}  // namespace platform
