// The run trace: "<ticks> <what>" lines appended to QUILLOMAR_TRACE, for whole-program tests.
#pragma once

namespace platform {

// Appends one line "<ticks> " followed by the formatted text; nothing when no
// trace file was asked for. Examples: TraceLine("form %u enter", id),
// TraceLine("select %u", id), TraceLine("sound %d", n), TraceLine("alert %u", id).
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A point where a test may stop the program: when QUILLOMAR_STOP_AT holds exactly this
// text, the process stops itself (SIGSTOP) each time it passes here, and goes on when
// continued; the test that asked for it may instead kill it, so that the kill lands at
// exactly this moment (between a file's write and its rename, say). Nothing otherwise.
void StopPoint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens the trace named by QUILLOMAR_TRACE (done by the shell at start-up).
void OpenTrace();

}  // namespace platform
