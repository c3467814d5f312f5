// The program's clock: real time, or a virtual clock that only moves when the program waits.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since the clock started (SDL_GetTicks on the real clock).
uint32_t Ticks();

// Waits ms milliseconds. Pending display updates are presented first. On the
// virtual clock time advances by ms at once and nothing sleeps.
void Delay(uint32_t ms);

// Called at the start of every wait, after the display is brought up to date (null:
// none). Lets a test see the screen as the player sees it during a wait.
void SetWaitObserver(void (*observer)(uint32_t ms));

// Chooses the clock; the shell picks the virtual one for scripted runs.
void UseVirtualClock(bool on);
bool IsVirtualClock();

// Makes SIGINT and SIGTERM arrive as one SDL_QUIT each, so that closing from a
// terminal or logging out ends the game in order.
void InstallQuitSignals();

// True once a quit signal has arrived and not yet been handed out as SDL_QUIT.
bool TakeQuitSignal();

}  // namespace platform
