#include "platform/input.h"

#include <bitset>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/script.h"
#include "platform/window.h"

namespace platform {
namespace {

// The stylus as the events handed out describe it.
int16_t stylusX = 0;
int16_t stylusY = 0;
bool stylusDown = false;

// Pen events still queued that the tracking loops have already been shown: each read
// of the stylus after a wait moves it on by one queued event, so a loop that tracks the
// pen sees a quick tap's press before its release, however short the tap was. A press
// or release handed out before any read showed it is shown first, as it is.
int stepsAhead = 0;
bool handedUnshown = false;
// The stylus moves on at most once per tick of the clock: reads with no wait between
// them (each control of a form asking whether the pen is on it) see the same pen.
bool stepTaken = false;
uint32_t stepTicks = 0;
constexpr int MaxPeek = 128;
constexpr Uint32 PenEvents = SDL_EVENTMASK(SDL_MOUSEBUTTONDOWN) | SDL_EVENTMASK(SDL_MOUSEBUTTONUP) |
                             SDL_EVENTMASK(SDL_MOUSEMOTION);

void Apply(const SDL_Event& event, int16_t& x, int16_t& y, bool& down) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            x = static_cast<int16_t>(event.button.x);
            y = static_cast<int16_t>(event.button.y);
            if (event.button.button == SDL_BUTTON_LEFT) down = event.type == SDL_MOUSEBUTTONDOWN;
            break;
        case SDL_MOUSEMOTION:
            x = static_cast<int16_t>(event.motion.x);
            y = static_cast<int16_t>(event.motion.y);
            break;
        default:
            break;
    }
}

void Follow(const SDL_Event& event) {
    if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP &&
        event.type != SDL_MOUSEMOTION)
        return;
    Apply(event, stylusX, stylusY, stylusDown);
    if (stepsAhead > 0) {
        --stepsAhead;  // it was the first of the queued ones shown
    } else if (event.type != SDL_MOUSEMOTION) {
        handedUnshown = true;
    }
}

// Keys whose press has been handed out and whose release has not. The display library
// makes key repeats itself while a key is down; taken one event per fetch, repeats made
// for a key already released pile up and would run on long after a quick press.
std::bitset<1024> keysHeld;

void FollowKeys(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    if (IsScriptInput(event)) return;  // the on-screen keyboard's presses have no release
    const unsigned sym = static_cast<unsigned>(event.key.keysym.sym);
    if (sym < keysHeld.size()) keysHeld[sym] = event.type == SDL_KEYDOWN;
}

// A repeat of a key that is no longer down: a press that follows another press of the
// same key with no release between, while the keyboard says the key is up.
bool IsStaleRepeat(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || IsScriptInput(event)) return false;  // our own keys pass
    const int sym = event.key.keysym.sym;
    if (sym < 0 || sym >= static_cast<int>(keysHeld.size()) || !keysHeld[sym]) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyState(&count);
    return state && sym < count && !state[sym];
}

bool MakeQuit(SDL_Event* event) {
    if (!TakeQuitSignal()) return false;
    *event = SDL_Event{};
    event->type = SDL_QUIT;
    return true;
}

}  // namespace

void ForgetPenSteps() {
    // Pen events still queued from before count as shown: the stylus goes on from the
    // last of them.
    SDL_Event queued[MaxPeek];
    const int count = SDL_PeepEvents(queued, MaxPeek, SDL_PEEKEVENT, PenEvents);
    stepsAhead = count > 0 ? count : 0;
    handedUnshown = false;
    stepTaken = false;
}

void NoteInputEvent(const SDL_Event& event) {
    Follow(event);
}

bool PollEvent(SDL_Event* event) {
    if (MakeQuit(event)) return true;
    if (IsScriptRunning()) {
        PumpInput();
        if (!ScriptPollEvent(event)) return false;
        Follow(*event);
        return true;
    }
    for (;;) {
        if (SDL_PollEvent(event) != 1) return false;
        if (!IsStaleRepeat(*event) && !TakeWindowEvent(*event)) break;
    }
    Follow(*event);
    FollowKeys(*event);
    RecordInputEvent(*event);
    return true;
}

bool RequeueWaitingEvent() {
    SDL_Event event;
    if (IsScriptRunning()) {
        if (!ScriptPollEvent(&event)) return false;
    } else if (SDL_PollEvent(&event) != 1) {
        return false;
    }
    // One event was just taken, so there is room to queue it again.
    SDL_PushEvent(&event);
    return true;
}

void PumpInput() {
    PresentUpdates();
    if (IsScriptRunning()) {
        ScriptPollEvent(nullptr);  // lets due actions take effect
        return;
    }
    SDL_PumpEvents();
}

void GetStylus(int16_t& x, int16_t& y, bool& down) {
    PumpInput();
    x = stylusX;
    y = stylusY;
    down = stylusDown;
    const uint32_t now = Ticks();
    if (handedUnshown) {
        handedUnshown = false;
        stepTaken = true;
        stepTicks = now;
        return;
    }
    SDL_Event queued[MaxPeek];
    int count = SDL_PeepEvents(queued, MaxPeek, SDL_PEEKEVENT, PenEvents);
    int available = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsScriptRunning() || IsScriptInput(queued[i]))
            ++available;  // real input is dropped in scripts
    }
    if (stepsAhead < available && (!stepTaken || now != stepTicks)) {
        ++stepsAhead;
        stepTaken = true;
        stepTicks = now;
    }
    int shown = 0;
    for (int i = 0; i < count && shown < stepsAhead; ++i) {
        if (IsScriptRunning() && !IsScriptInput(queued[i])) continue;
        Apply(queued[i], x, y, down);
        ++shown;
    }
}

}  // namespace platform
