// The wakelet driver: flags set by the power callbacks, a polling thread that writes the signal.
#include "wakelet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The power callbacks may not take locks, so the flags are plain atomic words.
std::atomic<uint32_t> poweredDown{0};
std::atomic<uint32_t> resumed{0};
std::atomic<uint32_t> signalled{0};
std::atomic<uint32_t> window{0};

// Serialises the signal write against unregistering the window.
std::mutex lock;

std::thread pollThread;
std::mutex stopMutex;
std::condition_variable stopWake;
bool stopRequested = false;
uint32_t pollMs = 1000;

// The device root, by the same rule as the game: QUILLOMAR_DEVICE_ROOT as given (a real
// directory, not a link), else $XDG_RUNTIME_DIR/quillomar, else /tmp/quillomar-<uid>,
// those two made 0700 and used only when they are ours and private.
std::string DeviceRoot() {
    struct stat st;
    if (const char* root = std::getenv("QUILLOMAR_DEVICE_ROOT"); root && *root) {
        std::string dir = root;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
        if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
        return dir;
    }
    std::string dir;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg == '/') {
        dir = std::string(xdg) + "/quillomar";
    } else {
        // Formatted by hand: std::to_string would bring a GNU-unique symbol into the
        // library, and a library holding one is never unloaded.
        char uid[24];
        std::snprintf(uid, sizeof uid, "%u", unsigned(getuid()));
        dir = std::string("/tmp/quillomar-") + uid;
    }
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return {};
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return {};
    return dir;
}

void WriteSignal() {
    std::string dir = DeviceRoot();
    if (dir.empty()) return;
    std::string path = dir + "/buf";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;  // the signal is lost; no retry
    const char text[] = "tralala";
    ssize_t ignored = write(fd, text, 7);
    (void)ignored;
    close(fd);
}

void PollOnce() {
    if (resumed.load() != 0 && signalled.load() == 0) {
        signalled.store(1);
        std::lock_guard<std::mutex> guard(lock);
        if (window.load() != 0) WriteSignal();
    }
}

void PollLoop() {
    std::unique_lock<std::mutex> stopLock(stopMutex);
    while (!stopRequested) {
        stopLock.unlock();
        PollOnce();
        stopLock.lock();
        stopWake.wait_for(stopLock, std::chrono::milliseconds(pollMs),
                          [] { return stopRequested; });
    }
}

}  // namespace

WAKELET_EXPORT uint32_t WKL_Init(uint32_t) {
    if (!pollThread.joinable()) {
        // Read only while no thread runs: the thread reads it without the lock.
        pollMs = 1000;
        if (const char* ms = std::getenv("QUILLOMAR_WAKELET_POLL_MS"); ms && *ms) {
            long value = std::strtol(ms, nullptr, 10);
            if (value > 0 && value <= 60000) pollMs = static_cast<uint32_t>(value);
        }
        {
            std::lock_guard<std::mutex> guard(stopMutex);
            stopRequested = false;
        }
        pollThread = std::thread(PollLoop);
    }
    return 1;
}

WAKELET_EXPORT int WKL_Deinit(uint32_t) {
    if (pollThread.joinable()) {
        {
            std::lock_guard<std::mutex> guard(stopMutex);
            stopRequested = true;
        }
        stopWake.notify_all();
        pollThread.join();
    }
    return 1;
}

WAKELET_EXPORT uint32_t WKL_Open(uint32_t, uint32_t, uint32_t) {
    return 1;
}

WAKELET_EXPORT int WKL_Close(uint32_t) {
    return 1;
}

WAKELET_EXPORT int32_t WKL_Read(uint32_t, void*, uint32_t) {
    return -1;
}

WAKELET_EXPORT int32_t WKL_Write(uint32_t, const void*, uint32_t) {
    return -1;
}

WAKELET_EXPORT int32_t WKL_Seek(uint32_t, int32_t, uint32_t) {
    return -1;
}

// A buffer shorter than the 4 bytes a code needs is refused rather than overrun.
WAKELET_EXPORT int WKL_IOControl(uint32_t, uint32_t code, const uint8_t* in, uint32_t inLength,
                                 uint8_t* out, uint32_t outLength, uint32_t* returned) {
    switch (code) {
        case DeviceIoQueryResumed: {
            if (!out || outLength < 4) return 0;
            uint32_t value = resumed.load();
            std::memcpy(out, &value, 4);
            if (returned) *returned = 4;
            return 1;
        }
        case DeviceIoClearResumed:
            resumed.store(0);
            return 1;
        case DeviceIoRegisterWindow: {
            if (!in || inLength < 4) return 0;
            uint32_t handle = 0;
            std::memcpy(&handle, in, 4);
            window.store(handle);
            return 1;
        }
        case DeviceIoUnregisterWindow: {
            std::lock_guard<std::mutex> guard(lock);
            window.store(0);
            return 1;
        }
        default:
            return 0;
    }
}

WAKELET_EXPORT void WKL_PowerUp(uint32_t) {
    if (poweredDown.load() != 0) resumed.store(1);
}

WAKELET_EXPORT void WKL_PowerDown(uint32_t) {
    poweredDown.store(1);
    resumed.store(0);
    signalled.store(0);
}
