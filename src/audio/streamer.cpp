// The sound streamer thread: silence while idle, one raw file at a time, reset on the signal file.
#include "audio/streamer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "platform/wave_out.h"
#include "runtime/signal_file.h"

namespace audio {
namespace {

struct SoundStreamer {
    platform::WaveOutHandle device = nullptr;
    bool deviceOpen = false;
    platform::WaveHeader headers[StreamBufferCount];
    char buffers[StreamBufferCount][StreamBufferBytes];
    int16_t current = 0;
    bool endOfFile = false;
    char takenPath[StreamRequestCapacity];
};

SoundStreamer streamer;

// A sound that cannot be streamed stays silent, said once (the paths kept in place: the
// thread allocates nothing while it runs).
void SayUnplayable(const char* path, platform::FileRead why) {
    static char said[8][StreamRequestCapacity];
    static int next = 0;
    for (const auto& earlier : said)
        if (std::strcmp(earlier, path) == 0) return;
    std::snprintf(said[next], sizeof said[next], "%s", path);
    next = (next + 1) % 8;
    std::fprintf(stderr, "quillomar: the sound %s cannot be played (%s); it stays silent\n", path,
                 why == platform::FileRead::Missing      ? "it is missing"
                 : why == platform::FileRead::NotRegular ? "it is not a regular file"
                                                         : "it cannot be read");
}

// The one request slot: written by the main thread, taken by the streamer between files.
std::mutex requestMutex;
char request[StreamRequestCapacity];
std::atomic<bool> requestPending{false};

std::thread thread;
std::mutex stateMutex;
std::condition_variable wake;
bool stopRequested = false;
bool openTried = false;
std::atomic<bool> deviceOpenFlag{false};
std::atomic<unsigned> resetCount{0};

bool Stopping() {
    std::lock_guard<std::mutex> guard(stateMutex);
    return stopRequested;
}

// Sleeps ms unless asked to stop meanwhile.
void Sleep(int ms) {
    std::unique_lock<std::mutex> lock(stateMutex);
    wake.wait_for(lock, std::chrono::milliseconds(ms), [] { return stopRequested; });
}

// While every buffer is queued nothing can be done before one of them has played, so the
// idle streamer sleeps a buffer's length (46 ms) instead of polling; a request or a stop
// wakes it at once.
constexpr int BufferMs = StreamBufferBytes * 1000 / 44100;

void SleepIdle() {
    std::unique_lock<std::mutex> lock(stateMutex);
    wake.wait_for(lock, std::chrono::milliseconds(BufferMs),
                  [] { return stopRequested || requestPending.load(); });
}

void MarkAllFree() {
    for (auto& header : streamer.headers) header.flags.store(0);
}

void TakeResumeSignal() {
    if (!runtime::ConsumeSignalFile()) return;
    if (!streamer.deviceOpen) return;
    platform::WaveOutReset(streamer.device);
    MarkAllFree();
    resetCount.fetch_add(1);
    platform::WaveOutTap::Mark("reset");
}

bool CurrentReady(bool& done) {
    uint32_t flags = streamer.headers[streamer.current].flags.load(std::memory_order_acquire);
    done = flags == (platform::WaveHeaderDone | platform::WaveHeaderPrepared);
    return flags == 0 || done;
}

void Check(uint32_t result) {
    if (result != platform::WaveOk) runtime::LogError(0);
}

// Points the current header at its buffer; the previous use is unprepared first.
platform::WaveHeader& ClaimCurrent(bool done) {
    platform::WaveHeader& header = streamer.headers[streamer.current];
    if (done) {
        Check(platform::WaveOutUnprepareHeader(streamer.device, &header));
        // Free from here on: a read that fails before the header is queued again must
        // not leave it "done but unprepared", which no pass would ever take again.
        header.flags.store(0);
    }
    header.data = streamer.buffers[streamer.current];
    header.bufferLength = StreamBufferBytes;
    return header;
}

void QueueCurrent(platform::WaveHeader& header) {
    header.flags.store(0);
    Check(platform::WaveOutPrepareHeader(streamer.device, &header));
    Check(platform::WaveOutWrite(streamer.device, &header));
    streamer.current = static_cast<int16_t>((streamer.current + 1) % StreamBufferCount);
}

// Reads up to count bytes; -1 on a read error.
long ReadUpTo(int fd, char* to, long count) {
    long total = 0;
    while (total < count) {
        ssize_t n = read(fd, to + total, size_t(count - total));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        total += n;
    }
    return total;
}

bool TakeRequest() {
    std::lock_guard<std::mutex> guard(requestMutex);
    std::memcpy(streamer.takenPath, request, sizeof request);
    request[0] = 0;
    requestPending.store(false);
    return streamer.takenPath[0] != 0;
}

void StreamFile(int fd) {
    streamer.endOfFile = false;
    while (!streamer.endOfFile && !Stopping()) {
        TakeResumeSignal();
        Sleep(10);
        bool done = false;
        if (!streamer.deviceOpen || !CurrentReady(done)) continue;
        platform::WaveHeader& header = ClaimCurrent(done);
        long n = ReadUpTo(fd, header.data, StreamBufferBytes);
        if (n < 0) {
            streamer.endOfFile = true;
            break;
        }
        header.bufferLength = static_cast<uint32_t>(n);
        if (n < StreamBufferBytes) streamer.endOfFile = true;
        QueueCurrent(header);
    }
}

void Run() {
    platform::WaveFormat format;  // PCM mono 22050 Hz 16-bit
    streamer.deviceOpen = platform::WaveOutOpen(&streamer.device, format) == platform::WaveOk;
    streamer.current = 0;
    MarkAllFree();
    deviceOpenFlag.store(streamer.deviceOpen);
    {
        std::lock_guard<std::mutex> guard(stateMutex);
        openTried = true;
    }
    wake.notify_all();

    while (!Stopping()) {
        // Idle: keep silence queued, up to every buffer ahead.
        if (!requestPending.load()) {
            TakeResumeSignal();
            bool done = false;
            if (streamer.deviceOpen && CurrentReady(done)) {
                platform::WaveHeader& header = ClaimCurrent(done);
                std::memset(header.data, 0, StreamBufferBytes);
                QueueCurrent(header);
            } else {
                SleepIdle();
            }
            continue;
        }
        Sleep(10);
        TakeResumeSignal();
        if (!TakeRequest()) continue;
        if (!streamer.deviceOpen) continue;
        // A FIFO in a sound's place would hold the thread, and the orderly end with it.
        platform::FileRead why = platform::FileRead::Read;
        int fd = platform::OpenForReading(streamer.takenPath, &why);
        if (fd < 0) {
            SayUnplayable(streamer.takenPath, why);
            continue;
        }
        platform::WaveOutTap::Mark("stream %s", streamer.takenPath);
        StreamFile(fd);
        close(fd);
    }

    if (streamer.deviceOpen) {
        platform::WaveOutReset(streamer.device);
        for (auto& header : streamer.headers) {
            platform::WaveOutUnprepareHeader(streamer.device, &header);
        }
        platform::WaveOutClose(streamer.device);
        streamer.deviceOpen = false;
        deviceOpenFlag.store(false);
    }
}

}  // namespace

void StartSoundStreamer() {
    if (thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(stateMutex);
        stopRequested = false;
        openTried = false;
    }
    thread = std::thread(Run);
    // The device open takes the mixer; wait for it so that no other mixer call races it.
    std::unique_lock<std::mutex> lock(stateMutex);
    wake.wait(lock, [] { return openTried; });
}

void PostStreamRequest(const char* path) {
    if (!path) return;
    size_t length = std::strlen(path);
    if (length >= sizeof request) return;
    {
        std::lock_guard<std::mutex> guard(requestMutex);
        std::memcpy(request, path, length + 1);
        requestPending.store(length > 0);
    }
    // Taken under the streamer's lock, so that an idle sleep that has just tested the
    // request cannot miss this wake.
    { std::lock_guard<std::mutex> guard(stateMutex); }
    wake.notify_all();
}

void StopSoundStreamer() {
    if (!thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(stateMutex);
        stopRequested = true;
    }
    wake.notify_all();
    thread.join();
    // A request left over is not played by a later start.
    std::lock_guard<std::mutex> guard(requestMutex);
    request[0] = 0;
    requestPending.store(false);
}

bool StreamerDeviceOpen() {
    return deviceOpenFlag.load();
}

unsigned StreamerResetCount() {
    return resetCount.load();
}

}  // namespace audio
