#include "platform/input.h"

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/script.h"

namespace platform {
namespace {

// The stylus as the events handed out describe it.
int16_t stylusX = 0;
int16_t stylusY = 0;
bool stylusDown = false;

// What SDL's own mouse state said at the last read; a change there is real input
// that the handed-out events may not have reached yet.
int sdlX = -1;
int sdlY = -1;
bool sdlDown = false;

void Follow(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            stylusX = event.button.x;
            stylusY = event.button.y;
            if (event.button.button == SDL_BUTTON_LEFT)
                stylusDown = event.type == SDL_MOUSEBUTTONDOWN;
            break;
        case SDL_MOUSEMOTION:
            stylusX = event.motion.x;
            stylusY = event.motion.y;
            break;
        default:
            break;
    }
}

bool MakeQuit(SDL_Event* event) {
    if (!TakeQuitSignal()) return false;
    *event = SDL_Event{};
    event->type = SDL_QUIT;
    return true;
}

}  // namespace

void NoteInputEvent(const SDL_Event& event) {
    Follow(event);
}

bool PollEvent(SDL_Event* event) {
    if (MakeQuit(event)) return true;
    if (IsScriptRunning()) {
        PumpInput();
        if (!ScriptPollEvent(event)) return false;
        Follow(*event);
        return true;
    }
    if (SDL_PollEvent(event) != 1) return false;
    Follow(*event);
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
    // One event was just taken, so there is room to queue it again.
    SDL_PushEvent(&event);
    return true;
}

void PumpInput() {
    PresentUpdates();
    if (IsScriptRunning()) {
        ScriptPollEvent(nullptr);  // lets due actions take effect
        return;
    }
    SDL_PumpEvents();
    int x = 0;
    int y = 0;
    Uint8 buttons = SDL_GetMouseState(&x, &y);
    bool down = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0;
    if (x != sdlX || y != sdlY || down != sdlDown) {
        if (sdlX >= 0) {
            stylusX = static_cast<int16_t>(x);
            stylusY = static_cast<int16_t>(y);
            stylusDown = down;
        }
        sdlX = x;
        sdlY = y;
        sdlDown = down;
    }
}

void GetStylus(int16_t& x, int16_t& y, bool& down) {
    PumpInput();
    if (IsScriptRunning()) {
        ScriptStylus(x, y, down);
        return;
    }
    x = stylusX;
    y = stylusY;
    down = stylusDown;
}

}  // namespace platform
