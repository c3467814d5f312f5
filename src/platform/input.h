// Raw input: the one place SDL events are taken, and the stylus state that follows them.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform {

// Takes the next raw event: from SDL, or in scripted runs the script's next due
// action as a synthetic SDL event (real SDL events other than quit are then
// dropped). Returns false when nothing is waiting. The stylus state follows the
// button and motion events handed out here.
bool PollEvent(SDL_Event* event);

// Lets SDL gather its input; scripted runs also advance the scripted stylus. Moves that
// follow each other in the queue are made one, so that the queue never fills with them,
// and a queued request to stop is noted (StopRequested).
void PumpInput();

// Takes the window's waiting input into the queue as PumpInput does (real input only);
// long waits call it between their slices.
void TakeWindowInput();

// The stylus as the tracking loops see it: position and whether it is down (the left
// button). A read after a wait shows the latest position and, at once, a release that
// happened, however many moves came first; the moves it shows are taken out of the
// queue. A press and its release each show for at least one wait, so a tap shorter than
// one event fetch is still seen pressed. After a request to stop a held pen leaves the
// screen and then rises, so that every tracking loop ends without choosing. While the
// pen is down each read also takes what arrived meanwhile out of the queue: keys are
// dropped, window changes acted on, a request to stop kept once.
void GetStylus(int16_t& x, int16_t& y, bool& down);

// Makes room in a full queue for an event of the program's own by dropping the oldest
// key (or other input the program can do without); false when there is none to drop.
bool MakeRoomForProgramEvent();

// Whether a raw event is waiting; the waiting event is taken and queued again at the
// end (it is followed and recorded only when it is finally handed out).
bool RequeueWaitingEvent();

// Starts following the stylus afresh (a new input source: a script starts or stops):
// pen events still queued from before count as already shown.
void ForgetPenSteps();

// Takes out of the queue the first event of the current input that match accepts, the
// rest keeping their order; answers whether there was one.
bool TakeQueuedInput(bool (*match)(const SDL_Event& event));

// Records a raw event as if it had been handed out (keeps the stylus state in
// step with events that reach the program another way).
void NoteInputEvent(const SDL_Event& event);

}  // namespace platform
