// The program's clock: real time, or a virtual clock that only moves when the program waits.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the clock started (SDL_GetTicks on the real clock).
uint32_t Ticks();

// Waits ms milliseconds. Pending display updates are presented first. On the
// virtual clock time advances by ms at once and nothing sleeps. Once the program is
// asked to stop (and until its orderly end begins) every wait passes at once: the clock
// moves on by ms instead, so animations and timed steps end at once in their final state.
void Delay(uint32_t ms);

// The pause of an event fetch, found telling whether the fetch took an event. On the
// virtual clock, and on the real one after a fetch that found nothing, it is Delay(ms).
// On the real clock a fetch that took an event is handed on at once (the display
// brought up to date, no sleep), at most a few in a row: the pause paces idle work, and
// an event waiting behind it only made the answer to a tap or a key late.
void FetchPause(uint32_t ms, bool found);

// A watch that may end waits early (null: none): checked after each slice of a wait
// (10 ms at most; on the virtual clock the wait then advances slice by slice, with the
// script's due input queued in between), and a wait ends once it answers true. Every
// wait still passes at least its first slice, so loops that wait for the clock go on.
void SetWaitWatch(bool (*watch)());
// What the watch answers now (false without one).
bool WaitWatchSays();

// How many waits have begun so far: reads of the stylus with none between them see the
// same pen.
uint32_t WaitsSoFar();

// Called at the start of every wait, after the display is brought up to date (null:
// none). Lets a test see the screen as the player sees it during a wait.
void SetWaitObserver(void (*observer)(uint32_t ms));

// Chooses the clock; the shell picks the virtual one for scripted runs.
void UseVirtualClock(bool on);
bool IsVirtualClock();

// Makes SIGINT, SIGTERM and SIGHUP arrive as one SDL_QUIT each, so that closing from a
// terminal or logging out ends the game in order; each also requests a stop.
void InstallQuitSignals();

// A request to stop (window closed, quit signal, end of a script, display gone): every
// wait and tracking loop ends at once from here on.
void RequestStop();
bool StopRequested();

// The orderly end has begun: its waits sleep again.
void BeginOrderlyEnd();

// Forgets a request to stop (tests that go on after one).
void ClearStopRequest();

// True once a quit signal has arrived and not yet been handed out as SDL_QUIT.
bool TakeQuitSignal();

}  // namespace platform
