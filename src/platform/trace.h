// The run trace: "<ticks> <what>" lines appended to QUILLOMAR_TRACE, for whole-program tests.
#pragma once

namespace platform {

// Appends one line "<ticks> " followed by the formatted text; nothing when no
// trace file was asked for. Examples: TraceLine("form %u enter", id),
// TraceLine("select %u", id), TraceLine("sound %d", n), TraceLine("alert %u", id).
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens the trace named by QUILLOMAR_TRACE (done by the shell at start-up).
void OpenTrace();

}  // namespace platform
