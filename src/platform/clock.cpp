#include "platform/clock.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/script.h"

namespace platform {
namespace {

// Atomic: other threads (sound, driver watcher) may read the clock.
std::atomic<bool> virtualClock{false};
std::atomic<uint32_t> virtualNow{0};
std::atomic<int> pendingQuits{0};
// Set once the program is asked to stop; from then on waits pass at once (the clock is
// moved on instead) until the orderly end begins and waits for real again.
std::atomic<bool> stopRequested{false};
std::atomic<bool> orderlyEnd{false};
// Time the real clock has been moved on by waits that passed at once.
std::atomic<uint32_t> skippedMs{0};
// Counts the waits, so that readers of the stylus can tell whether one has passed.
uint32_t waitCount = 0;
// A long wait on the real clock is slept in slices with the input taken in between, so
// that the window's events never pile up beyond what the event queue holds and a
// request to stop ends the wait.
constexpr uint32_t WaitSliceMs = 5;
uint32_t lastInputTaken = 0;
// QUILLOMAR_SCRIPT_PACE=1: the virtual clock also sleeps, so that a scripted run
// keeps step with real time (what the sound output of a run is measured against).
bool pacedVirtualClock = false;
void (*waitObserver)(uint32_t) = nullptr;

void OnQuitSignal(int) {
    pendingQuits.fetch_add(1, std::memory_order_relaxed);
    stopRequested.store(true, std::memory_order_relaxed);
}

bool WaitsPassAtOnce() {
    return stopRequested.load(std::memory_order_relaxed) &&
           !orderlyEnd.load(std::memory_order_relaxed);
}

}  // namespace

uint32_t Ticks() {
    return virtualClock ? virtualNow.load() : SDL_GetTicks() + skippedMs.load();
}

void SetWaitObserver(void (*observer)(uint32_t ms)) {
    waitObserver = observer;
}

void Delay(uint32_t ms) {
    RunWaitActionsWhenDue();
    ++waitCount;
    PresentUpdates();
    if (waitObserver != nullptr) waitObserver(ms);
    if (virtualClock) {
        virtualNow += ms;
        if (pacedVirtualClock && !WaitsPassAtOnce()) SDL_Delay(ms);
        return;
    }
    const uint32_t end = Ticks() + ms;
    for (;;) {
        const uint32_t now = Ticks();
        const int32_t left = static_cast<int32_t>(end - now);
        if (left <= 0) return;
        if (WaitsPassAtOnce()) {
            skippedMs += static_cast<uint32_t>(left);
            return;
        }
        SDL_Delay(std::min<uint32_t>(static_cast<uint32_t>(left), WaitSliceMs));
        // Loops of short waits (a die sliding, the dice landing) take the input too, at
        // least once a slice: left in the display's connection it would all come in at
        // the next look, more than the queue holds.
        const uint32_t slept = Ticks();
        if (static_cast<int32_t>(end - slept) > 0 || slept - lastInputTaken >= WaitSliceMs) {
            TakeWindowInput();
            lastInputTaken = slept;
        }
    }
}

uint32_t WaitsSoFar() {
    return waitCount;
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
    sigaction(SIGHUP, &action, nullptr);
}

void RequestStop() {
    stopRequested = true;
}

bool StopRequested() {
    return stopRequested;
}

void BeginOrderlyEnd() {
    orderlyEnd = true;
}

void ClearStopRequest() {
    stopRequested = false;
    orderlyEnd = false;
}

bool TakeQuitSignal() {
    int pending = pendingQuits.load(std::memory_order_relaxed);
    while (pending > 0) {
        if (pendingQuits.compare_exchange_weak(pending, pending - 1)) return true;
    }
    return false;
}

}  // namespace platform
