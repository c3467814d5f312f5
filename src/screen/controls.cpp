// Pen tracking of controls, bitmap control events, the help button, skin and auto-select.
#include "screen/controls.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "audio/sound.h"
#include "platform/trace.h"
#include "runtime/event_queue.h"
#include "runtime/forms.h"
#include "runtime/resources.h"
#include "screen/bitmaps.h"
#include "screen/draw.h"
#include "screen/image.h"

namespace screen {

namespace {

// Follows the pen on controls and turns what it does into looks, results and events. The Track
// functions block until the pen is lifted and return the outcome, sharing one loop that differs
// only in how a look is drawn. HandleBitmapControlEvent instead works through the event queue: pen
// down posts an enter event, which starts the tracking and ends in a select, repeat or exit event.
// The current skin and the auto-select delay are kept here as plain shared values.
Skin currentSkin = {};
int32_t autoSelectDelay = -1;

// The tracking loops that read the pen "continuously" still sleep this long between
// reads, so that time passes on the virtual clock and the scripted stylus moves.
constexpr uint32_t ContinuousReadPause = 1;

bool Inside(const runtime::ControlRecord* control, int16_t x, int16_t y) {
    const runtime::Rect rect = {control->x, control->y, control->width, control->height};
    return runtime::PointInRect(x, y, rect);
}

// Includes the null test, so it must come before Inside and ValueBit, which read the control
// unchecked.
bool Usable(const runtime::ControlRecord* control) {
    return control && (control->attributes & runtime::ObjectAttrUsable);
}

bool ValueBit(const runtime::ControlRecord* control) {
    return (control->attributes & runtime::ObjectAttrValue) != 0;
}

// The record of the active form's object with this id, or null.
runtime::ObjectRecord* ActiveObject(uint16_t objectId) {
    runtime::Form* form = runtime::GetActiveForm();
    if (!form || runtime::GetObjectCount(form) == 0) return nullptr;
    const uint16_t index = runtime::GetObjectIndex(form, objectId);
    // The id is read back from the index, so an id the active form lacks gives null instead of
    // another object's record.
    if (runtime::GetObjectId(form, index) != objectId) return nullptr;
    return runtime::GetObjectRecord(form, index);
}

// The tracking loop shared by the three button trackers: draws the look on each
// crossing of the border and answers where the pen was last seen.
template <typename Look>
uint16_t TrackPen(runtime::ControlRecord* control, uint32_t pause, Look look) {
    // Tracking starts only with the pen already down inside a usable control; otherwise nothing is
    // drawn and the caller may offer the pen to another control.
    if (!Usable(control)) return TrackNotTaken;
    int16_t x = 0, y = 0;
    bool down = false;
    runtime::GetPenState(x, y, down);
    if (!down || !Inside(control, x, y)) return TrackNotTaken;
    // Starting as not shown makes the first pass draw the pressed look, because the pen is known
    // to be inside.
    bool pressedShown = false;
    bool inside = false;
    while (down) {
        runtime::Delay(pause);
        // Tests the position read at the end of the previous pass. The read that finds the pen
        // lifted ends the loop before its position is tested, so the result rests on the last
        // place seen with the pen down.
        inside = Inside(control, x, y);
        if (inside && !pressedShown) {
            look(true);
            pressedShown = true;
        } else if (!inside && pressedShown) {
            look(false);
            pressedShown = false;
        }
        runtime::GetPenState(x, y, down);
    }
    // After TrackSelected the pressed look is still on the screen and the caller has to draw the
    // resting one; after TrackCancelled the loop has already done so.
    return inside ? TrackSelected : TrackCancelled;
}

runtime::Event ControlEvent(uint32_t kind, bool penDown, int16_t x, int16_t y, uint16_t controlId,
                            runtime::ControlRecord* control, uint32_t value) {
    runtime::Event event = {};
    event.kind = kind;
    event.penDown = penDown ? 1 : 0;
    event.x = x;
    event.y = y;
    event.data.control.controlId = controlId;
    event.data.control.control = control;
    event.data.control.value = value;
    return event;
}

}  // namespace

void SetSkin(const Skin& skin) {
    currentSkin = skin;
}

void GetSkin(Skin* skin) {
    if (!skin) {
        runtime::ReportErrorIf(true, "Invalid Skin Pointer");
        return;
    }
    *skin = currentSkin;
}

// Returns the value it replaces, so that a caller can put it back later; the first call returns
// -1.
int32_t SetAutoSelectDelay(int32_t ms) {
    const int32_t previous = autoSelectDelay;
    autoSelectDelay = ms;
    return previous;
}

int32_t GetAutoSelectDelay() {
    return autoSelectDelay;
}

// The sound and the trace line happen while the event is being built, not when it is handled, so
// build it once per selection. A null control gives an empty event and no sound.
runtime::Event SelectEvent(runtime::ControlRecord* control) {
    runtime::Event event = {};
    if (!control) return event;
    audio::PlaySound(87);
    platform::TraceLine("select %u", unsigned(control->id));
    event.kind = runtime::EvControlSelect;
    event.data.control.controlId = control->id;
    event.data.control.control = control;
    return event;
}

void SelectControl(runtime::ControlRecord* control) {
    // Without this test the empty event from SelectEvent would be posted.
    if (!control) return;
    runtime::PostEvent(SelectEvent(control));
}

uint16_t TrackBitmapButton(runtime::ControlRecord* control, uint16_t restId, uint16_t pressedId) {
    const uint16_t result = TrackPen(control, 2, [&](bool pressed) {
        DrawBitmapById(pressed ? pressedId : restId, control->x, control->y, nullptr, nullptr,
                       true);
    });
    if (result == TrackSelected) {
        DrawBitmapById(restId, control->x, control->y, nullptr, nullptr, true);
    }
    return result;
}

// Like TrackBitmapButton, but with the two pictures read from their files for this one press,
// outside the bitmap cache. controlOut is set only for TrackSelected and is null after any other
// result.
uint16_t TrackFileButton(uint16_t objectId, uint16_t restId, uint16_t pressedId,
                         runtime::ControlRecord** controlOut) {
    if (controlOut) *controlOut = nullptr;
    runtime::ControlRecord* control = ActiveObject(objectId);
    if (!Usable(control)) return TrackNotTaken;
    int16_t x = 0, y = 0;
    bool down = false;
    runtime::GetPenState(x, y, down);
    // TrackPen makes the same tests again; making them here first avoids loading two files for a
    // pen that is elsewhere.
    if (!down || !Inside(control, x, y)) return TrackNotTaken;

    auto load = [](uint16_t id) -> SDL_Surface* {
        char path[4096] = {};
        if (!runtime::BitmapFilePath(id, path, sizeof path)) return nullptr;
        return LoadImage(path);
    };
    SDL_Surface* rest = load(restId);
    SDL_Surface* pressed = load(pressedId);
    const uint16_t result = TrackPen(control, ContinuousReadPause, [&](bool isPressed) {
        BlitAt(isPressed ? pressed : rest, control->x, control->y);
    });
    if (result == TrackSelected) BlitAt(rest, control->x, control->y);
    // The surfaces belong to this call and can go only after the last resting look has been drawn.
    if (rest) SDL_FreeSurface(rest);
    if (pressed) SDL_FreeSurface(pressed);
    if (result == TrackSelected && controlOut) *controlOut = control;
    return result;
}

uint16_t TrackWithFeedback(runtime::ControlRecord* control, TrackFeedback feedback) {
    // Taken once before the loop, so each feedback call of this press gets the same form. A null
    // feedback still tracks, without drawing.
    runtime::Form* form = runtime::GetActiveForm();
    const uint16_t result = TrackPen(control, ContinuousReadPause, [&](bool pressed) {
        if (feedback) feedback(form, control, pressed);
    });
    if (result == TrackSelected && feedback) feedback(form, control, false);
    return result;
}

void DrawControlBitmap(runtime::ControlRecord* control, bool pressed, uint16_t restId,
                       uint16_t pressedId) {
    if (!control) return;
    // Kinds 0, 1, 3, 4 and 5 share one way of drawing; any other kind is reported and draws
    // nothing. The record holds screen coordinates, hence absolute.
    switch (control->controlKind) {
        case 0:
        case 1:
        case 3:
        case 4:
        case 5:
            DrawBitmapById(pressed ? pressedId : restId, control->x, control->y, nullptr, nullptr,
                           true);
            break;
        default:
            runtime::ReportError("unsupported control");
            break;
    }
}

// True means that the event was taken and a follow-up event posted. False covers events for other
// controls, a release outside, and a repeating control that is let go.
bool HandleBitmapControlEvent(uint16_t controlId, runtime::Event& event, uint16_t restId,
                              uint16_t pressedId) {
    runtime::ControlRecord* control = ActiveObject(controlId);
    if (!Usable(control)) return false;
    const uint32_t kind = control->controlKind;
    switch (event.kind) {
        case runtime::EvPenDown:
            if (!Inside(control, event.x, event.y)) return false;
            {
                // A copy of the pen event, so the enter event keeps the pen position; the tracking
                // itself starts when that event comes back here.
                runtime::Event enter = event;
                enter.kind = runtime::EvControlEnter;
                enter.data.control.controlId = controlId;
                enter.data.control.control = control;
                runtime::PostEvent(enter);
            }
            return true;
        case runtime::EvControlEnter:
            if (event.data.control.controlId != controlId) return false;
            // The look while held is the opposite of the control's value: a control that is off
            // shows the pressed picture, one that is on shows the resting one.
            DrawControlBitmap(control, !ValueBit(control), restId, pressedId);
            break;
        case runtime::EvControlRepeat:
            if (event.data.control.controlId != controlId) return false;
            break;
        default:
            return false;
    }

    const bool entered = event.kind == runtime::EvControlEnter;
    // The enter event has just drawn the held look, and a repeat event carries on from a pass that
    // left it on the screen.
    bool pressedShown = true;
    int16_t x = 0, y = 0;
    bool down = false;
    do {
        runtime::GetPenState(x, y, down);
        const bool inside = Inside(control, x, y);
        if (inside && down) {
            if (!pressedShown) {
                DrawControlBitmap(control, !ValueBit(control), restId, pressedId);
                pressedShown = true;
                // Coming back inside restarts the wait, so a repeating control fires only once the
                // tick count has moved past this moment.
                event.data.control.value = runtime::Ticks();
            }
            const uint32_t now = runtime::Ticks();
            // The event's value is the tick after which the next repeat may fire. An enter at tick
            // 1000 posts a repeat at once with value 1021; handling that one waits until 1022 and
            // posts the next with value 1022, which can fire from 1023 on.
            if (kind == ControlRepeating && (entered || now > event.data.control.value)) {
                runtime::PostEvent(ControlEvent(runtime::EvControlRepeat, down, x, y, controlId,
                                                control, now + (entered ? 21 : 0)));
                // Leaves the loop with the pen still down; the posted repeat event resumes the
                // tracking, and other queued events can be handled in between.
                return true;
            }
        } else if (inside) {
            // A toggle needs no redraw: the held look was already the opposite of the old value,
            // which is the look of the new one. Other kinds keep their value and have to return to
            // its look.
            if (kind == ControlToggle || kind == ControlToggleNoDraw) {
                control->attributes ^= runtime::ObjectAttrValue;
            } else {
                DrawControlBitmap(control, ValueBit(control), restId, pressedId);
            }
            // A repeating control has acted through its repeat events, so lifting the pen adds no
            // select.
            if (kind == ControlRepeating) return false;
            runtime::PostEvent(ControlEvent(runtime::EvControlSelect, down, x, y, controlId,
                                            control, ValueBit(control) ? 1 : 0));
            return true;
        } else {
            // Restores the look of the unchanged value once on leaving, not on every pass outside.
            if (pressedShown) {
                DrawControlBitmap(control, ValueBit(control), restId, pressedId);
                pressedShown = false;
            }
            if (!down) {
                runtime::PostEvent(
                    ControlEvent(runtime::EvControlExit, false, x, y, controlId, control, 0));
            }
        }
        // The pause lets time pass between reads and is skipped once the pen is up, when the loop
        // is about to end.
        if (down) runtime::Delay(ContinuousReadPause);
    } while (down);
    return false;
}

void DrawHelpButton(uint16_t objectId, uint16_t bitmapId) {
    runtime::Form* form = runtime::GetActiveForm();
    runtime::ObjectRecord* record = ActiveObject(objectId);
    if (!form || !record) return;
    // Done before the picture is looked at, so the button answers the pen even when the skin has
    // no picture for it.
    runtime::SetObjectUsable(record, 1);
    if (bitmapId == 0) return;  // a skin without a help picture
    int16_t width = 0, height = 0;
    DrawBitmapById(bitmapId, record->x, record->y, &width, &height, true);
    // A picture that cannot be drawn leaves the button where and as large as it was.
    if (width > 0 && height > 0) {
        // Fits the button's area to the picture just drawn, so that the pen is tested against what
        // is visible.
        runtime::SetObjectBoundsById(form, objectId,
                                     runtime::Rect{record->x, record->y, width, height});
    }
}

}  // namespace screen
