// The device manager: driver libraries by dlopen, their entry points, and the suspend watcher.
#include "platform/device_manager.h"

#include <dlfcn.h>
#include <signal.h>
#include <strings.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../driver/wakelet.h"
#include "platform/install_layout.h"

namespace platform {

// Made by RegisterDevice and deleted by DeregisterDevice. The entry points lie in the library, so
// they can be called only until dlclose.
struct DeviceRegistration {
    std::string name;  // "<prefix><index>:"
    void* library = nullptr;
    uint32_t deviceContext = 0;
    WklInitFn init = nullptr;
    WklDeinitFn deinit = nullptr;
    WklOpenFn open = nullptr;
    WklCloseFn close = nullptr;
    WklIOControlFn ioControl = nullptr;
    WklPowerFn powerUp = nullptr;
    WklPowerFn powerDown = nullptr;
    int openFiles = 0;
};

// Borrows its registration, which may be deleted first. Calls therefore look the pointer up in
// devices before following it.
struct DeviceFile {
    DeviceRegistration* registration = nullptr;
    uint32_t openContext = 0;
};

namespace {

// Guards the registrations; power events and I/O controls never overlap a deregistration.
std::recursive_mutex devicesMutex;
std::vector<DeviceRegistration*> devices;

// Started by the first registration and stopped with the last; joinable() serves as the running
// mark.
std::thread watcher;
std::mutex watcherMutex;
std::condition_variable watcherWake;
bool watcherStop = false;
std::atomic<bool> powerSignal{false};
constexpr int WatchMs = 250;
// The machine slept when the boot-time clock ran this much further than the monotonic one.
constexpr int64_t SleptMs = 1000;

// Only sets a flag, because locking a mutex or calling a driver does not belong in a signal
// handler. Watch acts on it in its next round, normally within 250 ms.
void OnPowerSignal(int) {
    powerSignal.store(true);
}

int64_t ClockMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The boot-time clock runs on while the machine is suspended and the monotonic one stands still,
// so a sleep of 30 s raises this difference by about 30000.
int64_t SleepOffset() {
    return ClockMs(CLOCK_BOOTTIME) - ClockMs(CLOCK_MONOTONIC);
}

void PowerCycleAll() {
    // One lock over both passes: every device is told to power down before the first is powered
    // up, and no I/O control gets in between.
    std::lock_guard<std::recursive_mutex> guard(devicesMutex);
    for (DeviceRegistration* d : devices) d->powerDown(d->deviceContext);
    for (DeviceRegistration* d : devices) d->powerUp(d->deviceContext);
}

void Watch() {
    int64_t offset = SleepOffset();
    std::unique_lock<std::mutex> lock(watcherMutex);
    while (!watcherStop) {
        watcherWake.wait_for(lock, std::chrono::milliseconds(WatchMs), [] { return watcherStop; });
        if (watcherStop) break;
        // Released while the drivers work, so that StopWatcher can set the flag without waiting
        // for them.
        lock.unlock();
        int64_t now = SleepOffset();
        bool slept = now - offset >= SleptMs;
        offset = now;
        if (slept || powerSignal.exchange(false)) PowerCycleAll();
        lock.lock();
    }
}

void StartWatcher() {
    if (watcher.joinable()) return;
    struct sigaction old {};
    // Installed only over the default action, so a handler the program set itself stays.
    if (sigaction(SIGUSR1, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
        struct sigaction action {};
        action.sa_handler = OnPowerSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGUSR1, &action, nullptr);
    }
    watcherStop = false;
    watcher = std::thread(Watch);
}

void StopWatcher() {
    if (!watcher.joinable()) return;
    {
        // Set under the mutex so that the wake cannot fall between Watch's test of the flag and
        // its sleep.
        std::lock_guard<std::mutex> guard(watcherMutex);
        watcherStop = true;
    }
    watcherWake.notify_all();
    watcher.join();
}

// One library name, in upper or lower case, stands for the driver at the path in QUILLOMAR_DRIVER
// or else the built-in one; any other goes to dlopen as given.
std::string LibraryPath(const char* library) {
    if (strcasecmp(library, "WAKELET.DLL") == 0) {
        if (const char* path = std::getenv("QUILLOMAR_DRIVER"); path && *path) return path;
        return BuiltInDriverPath();
    }
    return library;
}

template <typename Fn>
bool Resolve(void* library, const std::string& prefix, const char* entry, Fn& fn) {
    std::string name = prefix + "_" + entry;
    fn = reinterpret_cast<Fn>(dlsym(library, name.c_str()));
    return fn != nullptr;
}

}  // namespace

DeviceRegistration* RegisterDevice(const char* prefix, uint32_t index, const char* library,
                                   uint32_t context) {
    if (!prefix || !*prefix || !library || !*library) return nullptr;
    std::string path = LibraryPath(library);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "device manager: %s\n", dlerror());
        return nullptr;
    }
    auto* d = new DeviceRegistration;
    d->name = std::string(prefix) + std::to_string(index) + ":";
    d->library = handle;
    std::string p = prefix;
    bool ok = Resolve(handle, p, "Init", d->init) && Resolve(handle, p, "Deinit", d->deinit) &&
              Resolve(handle, p, "Open", d->open) && Resolve(handle, p, "Close", d->close) &&
              Resolve(handle, p, "IOControl", d->ioControl) &&
              Resolve(handle, p, "PowerUp", d->powerUp) &&
              Resolve(handle, p, "PowerDown", d->powerDown);
    if (ok) {
        d->deviceContext = d->init(context);
        ok = d->deviceContext != 0;
    }
    // Deinit is not called: either init did not run or it gave 0, its sign of failure.
    if (!ok) {
        dlclose(handle);
        delete d;
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(devicesMutex);
    // Listed only after init succeeded, so a power cycle cannot reach a half-started device.
    devices.push_back(d);
    StartWatcher();
    return d;
}

bool DeregisterDevice(DeviceRegistration* registration) {
    if (!registration) return false;
    bool last = false;
    {
        std::lock_guard<std::recursive_mutex> guard(devicesMutex);
        auto it = std::find(devices.begin(), devices.end(), registration);
        if (it == devices.end()) return false;
        // Off the list first, so no further power event or I/O control finds the device while it
        // is taken down.
        devices.erase(it);
        last = devices.empty();
    }
    // Done after the lock is released: the join waits for a running power cycle, which needs
    // devicesMutex itself, and would deadlock.
    if (last) StopWatcher();
    registration->deinit(registration->deviceContext);
    dlclose(registration->library);
    delete registration;
    return true;
}

DeviceFile* CreateDeviceFile(const char* name) {
    if (!name) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(devicesMutex);
    for (DeviceRegistration* d : devices) {
        if (strcasecmp(d->name.c_str(), name) != 0) continue;
        // Read and write access, shared read and write.
        uint32_t openContext = d->open(d->deviceContext, 0xC0000000u, 3);
        // The first name match decides: a refused open gives null without trying later devices.
        if (!openContext) return nullptr;
        ++d->openFiles;
        return new DeviceFile{d, openContext};
    }
    return nullptr;
}

bool CloseDeviceHandle(DeviceFile* file) {
    if (!file) return false;
    std::lock_guard<std::recursive_mutex> guard(devicesMutex);
    bool ok = false;
    if (std::find(devices.begin(), devices.end(), file->registration) != devices.end()) {
        ok = file->registration->close(file->openContext) != 0;
        --file->registration->openFiles;
    }
    // Deleted whether or not the device still exists or its close succeeded, so the handle must
    // not be used again.
    delete file;
    return ok;
}

bool DeviceIoControl(DeviceFile* file, uint32_t code, const void* in, uint32_t inLength, void* out,
                     uint32_t outLength, uint32_t* returned) {
    if (!file) return false;
    // Held through the driver's call, so deregistration waits until it returns.
    std::lock_guard<std::recursive_mutex> guard(devicesMutex);
    DeviceRegistration* d = file->registration;
    // A file outliving its deregistered device answers nothing.
    if (std::find(devices.begin(), devices.end(), d) == devices.end()) return false;
    return d->ioControl(file->openContext, code, static_cast<const uint8_t*>(in), inLength,
                        static_cast<uint8_t*>(out), outLength, returned) != 0;
}

// Runs on the caller's thread and returns once every device has been told to power up again.
void SimulatePowerCycle() {
    PowerCycleAll();
}

}  // namespace platform
