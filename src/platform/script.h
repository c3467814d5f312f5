// Scripted runs: stylus and keys from a script on the virtual clock, and recording of sessions.
//
// Script lines (one action a line, '#' starts a comment):
//   wait MS | down X Y | move X Y | up | tap X Y | key NAME | type TEXT
//   seed N | shot FILE | quit | terminate | lose display
// "terminate" and "lose display" act at the next wait or look at the input from their
// time on, wherever the program is: "terminate" sends the program SIGTERM, "lose display"
// stands for the X server going away (the program saves, says so and ends with
// DisplayLostStatus).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace platform {

// Reads QUILLOMAR_SCRIPT and QUILLOMAR_RECORD. A script switches to the virtual
// clock; when the script has run out the program is asked to stop (SDL_QUIT).
// Returns false when the script named cannot be read.
bool StartScriptFromEnvironment();

// For tests: runs an in-memory script on the virtual clock. Its end does not
// push SDL_QUIT unless it says "quit".
void StartScriptFromText(const char* text);

// Ends any script and goes back to the real clock and real input.
void StopScript();

bool IsScriptRunning();

// Carries out the script's "terminate" and "lose display" once due (every wait asks).
void RunWaitActionsWhenDue();

// The seed a script gave with "seed N"; false when it gave none.
bool ScriptSeed(uint32_t& seed);

// Used by the input layer: the next due scripted event, if any.
bool ScriptPollEvent(SDL_Event* event);

// Used by the input layer: whether a queued event is the script's own (real input is
// dropped while a script runs).
bool IsScriptInput(const SDL_Event& event);

// Queues a key-down that the program makes itself (the on-screen keyboard), with no
// scan code; scripted runs let it through like their own input. A full queue drops its
// oldest key to make room; false when even that leaves none.
bool PushProgramKeyDown(uint16_t sym, uint16_t unicode);

// Appends an input event to the recording (QUILLOMAR_RECORD), if one is open.
void RecordInputEvent(const SDL_Event& event);

// Records the random seed as the recording's first line.
void RecordSeed(uint32_t seed);

// Closes the recording.
void FinishRecording();

}  // namespace platform
