#include "platform/clock.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/display.h"
#include "platform/input.h"
#include "platform/script.h"
#include "platform/window.h"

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
// request to stop ends the wait. A slice is the event fetch's pause: that pause is one
// sleep, and an idle program wakes no more than a hundred times a second.
constexpr uint32_t WaitSliceMs = 10;
// Loops of short waits (a die sliding, the dice landing) take the window's input at
// least this often: left in the display's connection it would all come in at the next
// look, more than the queue holds.
constexpr uint32_t InputTakeMs = 5;
uint32_t lastInputTaken = 0;
// QUILLOMAR_SCRIPT_PACE=1: the virtual clock also sleeps, so that a scripted run
// keeps step with real time (what the sound output of a run is measured against).
bool pacedVirtualClock = false;
void (*waitObserver)(uint32_t) = nullptr;
bool (*waitWatch)() = nullptr;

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
    if (virtualClock && !waitWatch) {
        virtualNow += ms;
        if (pacedVirtualClock && !WaitsPassAtOnce()) SDL_Delay(ms);
        return;
    }
    if (virtualClock) {
        while (ms > 0) {
            const uint32_t slice = std::min(ms, WaitSliceMs);
            virtualNow += slice;
            ms -= slice;
            if (pacedVirtualClock && !WaitsPassAtOnce()) SDL_Delay(slice);
            if (IsScriptRunning()) ScriptPollEvent(nullptr);  // the input due by now
            if (WaitWatchSays()) return;
        }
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
        const uint32_t slept = Ticks();
        const bool more = static_cast<int32_t>(end - slept) > 0;
        // A watch looks at the input after every slice, the last too.
        if (more || waitWatch || slept - lastInputTaken >= InputTakeMs) {
            TakeWindowInput();
            lastInputTaken = slept;
        }
        if (WaitWatchSays() || !more) return;
    }
}

void SetWaitWatch(bool (*watch)()) {
    waitWatch = watch;
}

bool WaitWatchSays() {
    return waitWatch != nullptr && waitWatch();
}

namespace {

// Sleeps up to ms, ending as soon as input from the window is queued: the pause of a
// fetch that found nothing, so that a tap or key arriving in it is taken at once.
// Anything else the window system sends (replies, a focus change) only resumes the sleep.
bool PauseUntilInput(uint32_t ms) {
    const int fd = WindowInputFd();
    if (fd < 0 || IsScriptRunning()) return false;
    ++waitCount;
    PresentUpdates();
    if (waitObserver != nullptr) waitObserver(ms);
    const uint32_t end = Ticks() + ms;
    for (;;) {
        const int32_t left = static_cast<int32_t>(end - Ticks());
        if (left <= 0) return true;
        pollfd input = {fd, POLLIN, 0};
        if (poll(&input, 1, left) <= 0) return true;
        if (input.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // The connection is going: the display loss is seen by its own watch.
            SDL_Delay(static_cast<uint32_t>(left));
            return true;
        }
        TakeWindowInput();
        SDL_Event waiting;
        if (SDL_PeepEvents(&waiting, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) return true;
    }
}

}  // namespace

void FetchPause(uint32_t ms, bool found) {
    // Any loop, even one that keeps finding an event it queued itself, still sleeps.
    constexpr int MaxUnpaused = 8;
    static int unpaused = 0;
    if (virtualClock || !found || unpaused >= MaxUnpaused || WaitsPassAtOnce()) {
        unpaused = 0;
        if (!virtualClock && !found && !WaitsPassAtOnce() && ms <= WaitSliceMs &&
            PauseUntilInput(ms))
            return;
        Delay(ms);
        return;
    }
    ++unpaused;
    ++waitCount;
    PresentUpdates();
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
