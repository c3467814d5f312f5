// The event queue: raw input translated into Event records, and the program's own events.
#pragma once

#include <cstdint>

#include "runtime/event.h"
#include "runtime/form.h"

namespace runtime {

// x, y, width and height in screen pixels, as the objects of a form carry them.
struct Rect {
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
};

// Program events travel as SDL user events of this type with a heap copy of the Event.
constexpr int ProgramEventType = 30;

// Takes the next event into the caller's record (fields the translation does
// not name keep their values) and pauses 10 ms.
void GetEvent(Event& event);

// Queues a copy of the whole record. Never lost: a full queue drops its oldest key to
// make room, or the event waits, in order, until there is room.
void PostEvent(const Event& event);
void PostEventKind(EventKind kind);
void QueueControlSelect(ControlRecord* control);

// Whether a raw event is waiting; the waiting event moves to the end of the queue.
bool EventPending();

// Fetches and drops events until none is pending (at least one fetch).
void FlushEvents();

// Whether the program has been asked to stop (its window closed, a signal): a form that
// ended with its default answer because of it must not act on that answer.
bool StopRequested();

// Waits for a pen-down or key-down, or timeoutMs (0: no limit); the last event
// fetched is put back into the queue unless it is EvNone.
void WaitPenOrKey(uint32_t timeoutMs);
// The same wait; the event is consumed.
void WaitPenOrKeyAndDrop(uint32_t timeoutMs);

// Stylus position and whether it is down.
void GetPenState(int16_t& x, int16_t& y, bool& down);

// x in [left, left + width) and y in [top, top + height).
bool PointInRect(int16_t x, int16_t y, const Rect& rect);

uint32_t Ticks();
// Ticks x 1000, wrapping.
uint32_t TicksTimesThousand();
uint32_t TicksPerSecond();
void Delay(uint32_t ms);

// The forms whose raw input goes through the widget kit first.
bool IsGuiRoutedForm(uint16_t formId);

// Takes every queued SDL event and frees the heap copies of program events, and
// forgets a stop request (tests and a clean restart use it).
void DiscardQueuedEvents();

// Takes out of the queue the first key press or pen press still waiting there (not yet
// fetched) that match accepts, given as GetEvent would give it (kind, x and y, key code);
// answers whether there was one. No EvControlEnter is queued for a press taken so.
bool TakeWaitingPress(bool (*match)(const Event& press));

}  // namespace runtime
