#include "runtime/event_queue.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>

#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/trace.h"
#include "runtime/forms.h"

namespace runtime {
namespace {

constexpr uint32_t FetchPauseMs = 10;

bool ActiveFormIsRouted() {
    Form* form = GetActiveForm();
    return form && IsGuiRoutedForm(form->id);
}

// The first object under the pen decides; an unusable one hides those beneath it.
void QueueControlEnter(int16_t x, int16_t y) {
    Form* form = GetActiveForm();
    if (!form) return;
    for (uint16_t i = 0; i < form->objectCount; ++i) {
        ObjectRecord* record = form->objects[i].record;
        if (!record) continue;  // entries of other kinds have no rectangle
        Rect rect{record->x, record->y, record->width, record->height};
        if (!PointInRect(x, y, rect)) continue;
        if (record->attributes & ObjectAttrUsable) {
            Event enter = {};
            enter.kind = EvControlEnter;
            enter.data.control.controlId = record->id;
            enter.data.control.control = record;
            PostEvent(enter);
        }
        return;
    }
}

// Set once the program has been asked to stop; it stays set until the end.
bool stopSeen = false;

// The program's own events never get lost: with the queue full, the oldest key makes
// room, and when none is left to drop they wait here, in order, for the next fetch.
std::deque<Event*> waitingForRoom;

bool PushProgramEvent(Event* copy) {
    SDL_Event raw = {};
    raw.type = ProgramEventType;
    raw.user.type = ProgramEventType;
    raw.user.data1 = copy;
    if (SDL_PushEvent(&raw) == 0) return true;
    return platform::MakeRoomForProgramEvent() && SDL_PushEvent(&raw) == 0;
}

void QueueWaitingEvents() {
    while (!waitingForRoom.empty() && PushProgramEvent(waitingForRoom.front()))
        waitingForRoom.pop_front();
}

void Translate(const SDL_Event& raw, Event& event) {
    switch (raw.type) {
        case SDL_KEYDOWN:
            event.kind = EvKeyDown;
            event.data.key.keyCode = static_cast<uint16_t>(raw.key.keysym.sym & 0xFFFF);
            event.data.key.scanCode = raw.key.keysym.scancode;
            event.data.key.keyChar = raw.key.keysym.unicode;
            event.data.key.modifiers = static_cast<uint16_t>(raw.key.keysym.mod);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The stylus is the left button; the other buttons and the wheel (which SDL
            // reports as buttons 4 and 5) are no pen.
            if (raw.button.button != SDL_BUTTON_LEFT) {
                event.kind = EvIgnored;
                break;
            }
            event.kind = raw.type == SDL_MOUSEBUTTONDOWN ? EvPenDown : EvPenUp;
            event.x = static_cast<int16_t>(raw.button.x);
            event.y = static_cast<int16_t>(raw.button.y);
            if (event.kind == EvPenDown) QueueControlEnter(event.x, event.y);
            break;
        case SDL_QUIT:
            event.kind = EvAppStop;
            if (!stopSeen) platform::TraceLine("stop");
            stopSeen = true;
            break;
        case ProgramEventType: {
            auto* copy = static_cast<Event*>(raw.user.data1);
            if (copy) {
                std::memcpy(&event, copy, sizeof(Event));
                std::free(copy);
            } else {
                event.kind = EvIgnored;
            }
            break;
        }
        default:
            event.kind = EvIgnored;
            break;
    }
}

}  // namespace

bool IsGuiRoutedForm(uint16_t formId) {
    return formId == 1200 || formId == 1500 || formId == 5900;
}

void GetEvent(Event& event) {
    QueueWaitingEvents();
    SDL_Event raw;
    bool got = ActiveFormIsRouted() ? kit::PollEvent(&raw) : platform::PollEvent(&raw);
    if (!got && platform::StopRequested()) {
        // Asked to stop and nothing is left: a loop that took the request without passing
        // it on gets it again, so no loop can keep the program from its end.
        event.kind = EvAppStop;
        stopSeen = true;
    } else if (!got) {
        event.kind = EvNone;
    } else {
        Translate(raw, event);
    }
    if (ActiveFormIsRouted()) kit::AfterFetch();
    platform::FetchPause(FetchPauseMs, got);
}

void PostEvent(const Event& event) {
    auto* copy = static_cast<Event*>(std::malloc(sizeof(Event)));
    if (!copy) return;
    std::memcpy(copy, &event, sizeof(Event));
    // Behind events still waiting for room, so that the program's events keep their order.
    if (!waitingForRoom.empty() || !PushProgramEvent(copy)) waitingForRoom.push_back(copy);
}

void PostEventKind(EventKind kind) {
    Event event = {};
    event.kind = kind;
    PostEvent(event);
}

void QueueControlSelect(ControlRecord* control) {
    Event event = {};
    event.kind = EvControlSelect;
    event.data.control.controlId = control ? control->id : 0;
    event.data.control.control = control;
    PostEvent(event);
}

bool EventPending() {
    QueueWaitingEvents();
    return !waitingForRoom.empty() || platform::RequeueWaitingEvent();
}

void FlushEvents() {
    // A request to stop is never flushed away: the window was closed, and the loops
    // above must still see it.
    bool stopFlushed = false;
    Event event = {};
    do {
        GetEvent(event);
        if (event.kind == EvAppStop) stopFlushed = true;
    } while (EventPending());
    if (stopFlushed) PostEventKind(EvAppStop);
}

bool StopRequested() {
    return stopSeen;
}

namespace {

void Wait(uint32_t timeoutMs, bool putBack) {
    uint32_t start = Ticks();
    Event event = {};
    for (;;) {
        GetEvent(event);
        if (event.kind == EvPenDown || event.kind == EvKeyDown) break;
        // Closing the window ends the wait too, and the request stays queued for the
        // form loops, so a wait without timeout can never hold the program open.
        if (event.kind == EvAppStop) {
            PostEvent(event);
            return;
        }
        if (timeoutMs != 0 && Ticks() - start >= timeoutMs) break;
    }
    if (putBack && event.kind != EvNone) PostEvent(event);
}

}  // namespace

void WaitPenOrKey(uint32_t timeoutMs) {
    Wait(timeoutMs, true);
}

void WaitPenOrKeyAndDrop(uint32_t timeoutMs) {
    Wait(timeoutMs, false);
}

void GetPenState(int16_t& x, int16_t& y, bool& down) {
    platform::GetStylus(x, y, down);
}

bool PointInRect(int16_t x, int16_t y, const Rect& rect) {
    int left = rect.x;
    int top = rect.y;
    return x >= left && x < left + rect.width && y >= top && y < top + rect.height;
}

uint32_t Ticks() {
    return platform::Ticks();
}

uint32_t TicksTimesThousand() {
    return Ticks() * 1000u;
}

uint32_t TicksPerSecond() {
    return 1000;
}

void Delay(uint32_t ms) {
    platform::Delay(ms);
}

namespace {

bool (*pressMatch)(const Event&) = nullptr;

bool MatchRawPress(const SDL_Event& raw) {
    Event press = {};
    if (raw.type == SDL_KEYDOWN) {
        press.kind = EvKeyDown;
        press.data.key.keyCode = static_cast<uint16_t>(raw.key.keysym.sym & 0xFFFF);
    } else if (raw.type == SDL_MOUSEBUTTONDOWN && raw.button.button == SDL_BUTTON_LEFT) {
        press.kind = EvPenDown;
        press.x = static_cast<int16_t>(raw.button.x);
        press.y = static_cast<int16_t>(raw.button.y);
    } else {
        return false;
    }
    return pressMatch(press);
}

}  // namespace

bool TakeWaitingPress(bool (*match)(const Event& press)) {
    if (!match) return false;
    pressMatch = match;
    return platform::TakeQueuedInput(MatchRawPress);
}

void DiscardQueuedEvents() {
    stopSeen = false;
    platform::ClearStopRequest();
    SDL_Event raw;
    while (SDL_PollEvent(&raw) == 1) {
        if (raw.type == ProgramEventType) std::free(raw.user.data1);
    }
    for (Event* copy : waitingForRoom) std::free(copy);
    waitingForRoom.clear();
}

}  // namespace runtime
