// Losing the display: the X server goes away (it stopped, the session ended) while we run.
#pragma once

namespace platform {

// The status the process ends with when the display is lost.
constexpr int DisplayLostStatus = 5;

// What saving when the display goes away came to: the line on standard error says it.
enum class DisplayLostSaved { Saved, NothingRead, Failed };

// What the program saves when the display goes away.
using DisplayLostSave = DisplayLostSaved (*)();

// Watches the connection to the X server the window is on (call it once the window is
// open; on other displays it does nothing). Losing it would otherwise end the process in
// the middle of whatever it was doing, and abort it on the way out; instead save runs,
// one line goes to standard error and the process ends with DisplayLostStatus.
void WatchDisplayLoss(DisplayLostSave save);

// What losing the display does (the X handler calls it).
[[noreturn]] void EndOnDisplayLoss();

}  // namespace platform
