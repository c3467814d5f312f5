#include "platform/input.h"

#include <algorithm>
#include <bitset>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/script.h"
#include "platform/window.h"

namespace platform {
namespace {

// What the display library's event queue holds; more events than this are lost.
constexpr int QueueSize = 128;
// How much of it input may take: the rest stays free for the program's own events and
// for what arrives between two looks at the queue.
constexpr int RawInputRoom = 80;

// The stylus as the tracking loops see it. A read after a wait moves it on through the
// queued pen events: the moves are taken out of the queue (they are consumed, so they
// never pile up), and it stops just after the first press or release it meets, which
// stays queued for the event loop (the widgets want it). So a loop sees the latest
// position, a release at its next read however many moves came first, and a tap shorter
// than one event fetch still shows its press before its release. Handing out a press or
// release puts the stylus back where that event left it, so the handler of a press sees
// it pressed even when a read showed it (and what followed) earlier.
struct Pen {
    int16_t x = 0;
    int16_t y = 0;
    bool down = false;
};
Pen pen;
// Left-button events at the front of the queue that reads have already shown.
int shownButtons = 0;
// A press or release handed out: the first read shows the pen as it left it.
bool handedUnshown = false;
// Reads with no wait between them (each control of a form asking whether the pen is on
// it) see the same pen.
bool readTaken = false;
uint32_t readWaits = 0;
// After a request to stop, a pen held down leaves the screen, and after a wait rises:
// every tracking loop then ends without choosing, and the program ends in order.
bool liftedOff = false;
uint32_t liftWaits = 0;

// Keys whose press has been handed out and whose release has not. The display library
// makes key repeats itself while a key is down; taken one event per fetch, repeats made
// for a key already released pile up and would run on long after a quick press.
std::bitset<1024> keysHeld;

// A key release dropped from the queue: the key counts as up, or its next press would be
// taken for a stale repeat.
void NoteDroppedKey(const SDL_Event& event) {
    if (event.type != SDL_KEYUP) return;
    const unsigned sym = static_cast<unsigned>(event.key.keysym.sym);
    if (sym < keysHeld.size()) keysHeld[sym] = false;
}

bool IsPenEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.button == SDL_BUTTON_LEFT;
        default:
            return false;
    }
}

// While a script runs its input is the only input (real input is dropped).
bool IsCurrentInput(const SDL_Event& event) {
    return !IsScriptRunning() || IsScriptInput(event);
}

bool IsRealInputInScript(const SDL_Event& event) {
    return IsScriptRunning() && !IsScriptInput(event);
}

void ApplyMove(const SDL_Event& event) {
    pen.x = static_cast<int16_t>(event.motion.x);
    pen.y = static_cast<int16_t>(event.motion.y);
}

void ApplyButton(const SDL_Event& event) {
    pen.x = static_cast<int16_t>(event.button.x);
    pen.y = static_cast<int16_t>(event.button.y);
    pen.down = event.type == SDL_MOUSEBUTTONDOWN;
}

// Takes every queued event out, lets edit rewrite the list in place (it answers how many
// it keeps) and queues them again in the same order. Nothing is added, so they fit.
template <typename Edit>
void RewriteQueue(Edit edit) {
    SDL_Event events[QueueSize];
    const int count = SDL_PeepEvents(events, QueueSize, SDL_GETEVENT, SDL_ALLEVENTS);
    if (count <= 0) return;
    const int kept = edit(events, count);
    if (kept > 0) SDL_PeepEvents(events, kept, SDL_ADDEVENT, SDL_ALLEVENTS);
}

Sint16 AddClamped(Sint16 a, Sint16 b) {
    return static_cast<Sint16>(std::clamp(int(a) + int(b), -32768, 32767));
}

// Input the program can do without when the queue runs short of room: keys, the
// other mouse buttons and the wheel, and focus changes, which nothing acts on.
bool IsDroppable(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_ACTIVEEVENT:
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.button != SDL_BUTTON_LEFT;
        default:
            return false;
    }
}

// Drops the oldest droppable events until at most limit events are left; answers the
// new count.
int DropOldest(SDL_Event* events, int count, int limit) {
    int excess = count - limit;
    if (excess <= 0) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (excess > 0 && IsDroppable(events[i])) {
            --excess;
            NoteDroppedKey(events[i]);
            continue;
        }
        events[kept++] = events[i];
    }
    return kept;
}

// Moves that follow each other in the queue become one (the latest position, the
// movement added up): a fast mouse can then never fill the queue and push out a
// release, a key or a request to stop. Beyond RawInputRoom events the oldest keys go
// (a program that takes no events for a while can do without them), so that the
// release, a request to stop and the program's own events always find room. A request
// to stop is noted as soon as it is queued; real input queued during a script is
// dropped here already.
void TidyQueue() {
    RewriteQueue([](SDL_Event* events, int count) {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const SDL_Event& event = events[i];
            if (event.type == SDL_QUIT) RequestStop();
            if (IsRealInputInScript(event)) continue;
            if (event.type == SDL_MOUSEMOTION && kept > 0) {
                SDL_Event& last = events[kept - 1];
                if (last.type == SDL_MOUSEMOTION && last.motion.which == event.motion.which) {
                    last.motion.state = event.motion.state;
                    last.motion.x = event.motion.x;
                    last.motion.y = event.motion.y;
                    last.motion.xrel = AddClamped(last.motion.xrel, event.motion.xrel);
                    last.motion.yrel = AddClamped(last.motion.yrel, event.motion.yrel);
                    continue;
                }
            }
            events[kept++] = event;
        }
        // A script's own input waits for room before it is queued, and is never lost.
        return IsScriptRunning() ? kept : DropOldest(events, kept, RawInputRoom);
    });
}

// Moves the stylus on (see Pen): consumes the moves up to the next press or release not
// yet shown and shows that one.
void StepPen() {
    RewriteQueue([](SDL_Event* events, int count) {
        int kept = 0;
        int buttons = 0;
        bool stopped = false;
        for (int i = 0; i < count; ++i) {
            const SDL_Event& event = events[i];
            if (stopped || !IsPenEvent(event) || !IsCurrentInput(event)) {
                events[kept++] = event;
                continue;
            }
            if (event.type == SDL_MOUSEMOTION) {
                if (buttons < shownButtons) {
                    events[kept++] = event;
                } else {
                    ApplyMove(event);
                    RecordInputEvent(event);
                }
                continue;
            }
            events[kept++] = event;
            if (++buttons <= shownButtons) continue;
            const bool wasDown = pen.down;
            ApplyButton(event);
            shownButtons = buttons;
            if (pen.down != wasDown) stopped = true;
        }
        return kept;
    });
}

void Follow(const SDL_Event& event) {
    if (!IsPenEvent(event)) return;
    if (event.type == SDL_MOUSEMOTION) {
        ApplyMove(event);
        return;
    }
    // The handler of this press or release sees the pen as it left it; what the reads
    // showed beyond it is shown again.
    ApplyButton(event);
    handedUnshown = true;
    shownButtons = 0;
    liftedOff = false;
}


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

// While the pen is held a tracking loop takes no events, so what arrives meanwhile is
// taken out of the queue here at each read: keys typed during the hold (and the other
// mouse buttons) are dropped, a resized or uncovered window is redrawn at once, focus
// changes are kept only as the latest, a request to stop is noted and kept once, and
// the program's own events stay. So the queue never fills during a hold, the loop's
// result is the next thing the program acts on, and a close still ends the program.
void TakeHeldInput() {
    bool redraw = false;
    RewriteQueue([&redraw](SDL_Event* events, int count) {
        // Whether the pen was down before the first queued press or release: a queued
        // release means it was; a queued press, that it was not.
        bool held = pen.down;
        for (int i = 0; i < count; ++i) {
            if (IsPenEvent(events[i]) && events[i].type != SDL_MOUSEMOTION) {
                held = events[i].type == SDL_MOUSEBUTTONUP;
                break;
            }
        }
        int kept = 0;
        bool quitKept = false;
        int activeAt = -1;
        for (int i = 0; i < count; ++i) {
            const SDL_Event& event = events[i];
            if (IsPenEvent(event)) {
                if (event.type != SDL_MOUSEMOTION) held = event.type == SDL_MOUSEBUTTONDOWN;
                events[kept++] = event;
                continue;
            }
            if (!held) {
                events[kept++] = event;
                continue;
            }
            switch (event.type) {
                case SDL_VIDEORESIZE:
                case SDL_VIDEOEXPOSE:
                    redraw = true;
                    continue;
                case SDL_QUIT:
                    RequestStop();
                    if (quitKept) continue;
                    quitKept = true;
                    break;
                case SDL_ACTIVEEVENT:
                    if (activeAt >= 0) {
                        events[activeAt] = event;
                        continue;
                    }
                    activeAt = kept;
                    break;
                default:
                    if (IsDroppable(event)) {
                        NoteDroppedKey(event);
                        continue;
                    }
                    break;
            }
            events[kept++] = event;
        }
        return kept;
    });
    if (redraw) {
        SDL_Event expose = {};
        expose.type = SDL_VIDEOEXPOSE;
        TakeWindowEvent(expose);
    }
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
    handedUnshown = false;
    readTaken = false;
    liftedOff = false;
    shownButtons = 0;
    RewriteQueue([](SDL_Event* events, int count) {
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const SDL_Event& event = events[i];
            if (event.type == SDL_MOUSEMOTION) {
                ApplyMove(event);
                continue;
            }
            if (IsPenEvent(event)) {
                ApplyButton(event);
                ++shownButtons;
            }
            events[kept++] = event;
        }
        return kept;
    });
}

bool TakeQueuedInput(bool (*match)(const SDL_Event& event)) {
    bool taken = false;
    RewriteQueue([&](SDL_Event* events, int count) {
        int kept = 0;
        int buttons = 0;
        for (int i = 0; i < count; ++i) {
            const SDL_Event& event = events[i];
            const bool button = IsPenEvent(event) && event.type != SDL_MOUSEMOTION;
            if (!taken && IsCurrentInput(event) && match(event)) {
                taken = true;
                // A press the reads have shown is no longer at the front of the queue.
                if (button && buttons < shownButtons) --shownButtons;
                continue;
            }
            if (button) ++buttons;
            events[kept++] = event;
        }
        return kept;
    });
    return taken;
}

void NoteInputEvent(const SDL_Event& event) {
    Follow(event);
}

bool PollEvent(SDL_Event* event) {
    if (MakeQuit(event)) return true;
    PumpInput();
    if (IsScriptRunning()) {
        if (!ScriptPollEvent(event)) return false;
        Follow(*event);
        return true;
    }
    for (;;) {
        if (SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_ALLEVENTS) != 1) return false;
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
    // One event was just taken, so there is room to queue it again. The queue's order
    // changes: the reads go through it afresh.
    SDL_PushEvent(&event);
    shownButtons = 0;
    return true;
}

void PumpInput() {
    PresentUpdates();
    if (IsScriptRunning()) {
        ScriptPollEvent(nullptr);  // lets due actions take effect
    } else {
        SDL_PumpEvents();
    }
    TidyQueue();
}

void TakeWindowInput() {
    if (IsScriptRunning() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_PumpEvents();
    TidyQueue();
}

void GetStylus(int16_t& x, int16_t& y, bool& down) {
    PumpInput();
    const uint32_t waits = WaitsSoFar();
    if (StopRequested() && pen.down) {
        if (!liftedOff) {
            liftedOff = true;
            liftWaits = waits;
            pen.x = -1;
            pen.y = -1;
        } else if (waits != liftWaits) {
            pen.down = false;
        }
    } else if (handedUnshown) {
        handedUnshown = false;
        readTaken = true;
        readWaits = waits;
    } else if (!readTaken || waits != readWaits) {
        readTaken = true;
        readWaits = waits;
        StepPen();
    }
    if (pen.down) TakeHeldInput();
    x = pen.x;
    y = pen.y;
    down = pen.down;
}

bool MakeRoomForProgramEvent() {
    bool made = false;
    RewriteQueue([&made](SDL_Event* events, int count) {
        const int kept = DropOldest(events, count, count - 1);
        made = kept < count;
        return kept;
    });
    return made;
}

}  // namespace platform
