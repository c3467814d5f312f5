#include "platform/clock.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>

#include "platform/display.h"

namespace platform {
namespace {

// Atomic: other threads (sound, driver watcher) may read the clock.
std::atomic<bool> virtualClock{false};
std::atomic<uint32_t> virtualNow{0};
std::atomic<int> pendingQuits{0};
// QUILLOMAR_SCRIPT_PACE=1: the virtual clock also sleeps, so that a scripted run
// keeps step with real time (what the sound output of a run is measured against).
bool pacedVirtualClock = false;
void (*waitObserver)(uint32_t) = nullptr;

void OnQuitSignal(int) {
    pendingQuits.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

uint32_t Ticks() {
    return virtualClock ? virtualNow.load() : SDL_GetTicks();
}

void SetWaitObserver(void (*observer)(uint32_t ms)) {
    waitObserver = observer;
}

void Delay(uint32_t ms) {
    PresentUpdates();
    if (waitObserver != nullptr) waitObserver(ms);
    if (virtualClock) {
        virtualNow += ms;
        if (pacedVirtualClock) SDL_Delay(ms);
        return;
    }
    SDL_Delay(ms);
}

void UseVirtualClock(bool on) {
    if (on && !virtualClock) virtualNow = 0;
    const char* pace = std::getenv("QUILLOMAR_SCRIPT_PACE");
    pacedVirtualClock = on && pace && pace[0] == '1';
    virtualClock = on;
}

bool IsVirtualClock() {
    return virtualClock;
}

void InstallQuitSignals() {
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TakeQuitSignal() {
    int pending = pendingQuits.load(std::memory_order_relaxed);
    while (pending > 0) {
        if (pendingQuits.compare_exchange_weak(pending, pending - 1)) return true;
    }
    return false;
}

}  // namespace platform
