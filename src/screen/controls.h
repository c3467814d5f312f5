// Controls: pen tracking with pressed looks, selection, bitmap control events, the help
// button, the form skin and the auto-select delay.
#pragma once

#include <cstdint>

#include "runtime/event.h"
#include "runtime/form.h"

namespace screen {

// Ten bitmap ids that decorate drawn forms (0 = none): 0 background, 1 bottom bar,
// 2 horizontal bar, 3 vertical bar, 4-7 unused, 8 help button, 9 help button pressed.
struct Skin {
    uint16_t ids[10];
};
static_assert(sizeof(Skin) == 20);

constexpr int SkinBackground = 0;
constexpr int SkinBottomBar = 1;
constexpr int SkinHorizontalBar = 2;
constexpr int SkinVerticalBar = 3;
constexpr int SkinHelp = 8;
constexpr int SkinHelpPressed = 9;

// The skin the game starts with: no decoration but the help button of the forms that
// have a help id.
inline constexpr Skin StartupSkin = {{0, 0, 0, 0, 0, 0, 0, 0, 2026, 2027}};
inline constexpr Skin AlertSkin = {{2036, 2035, 0, 2030, 2031, 2032, 2033, 2034, 2037, 2038}};

void SetSkin(const Skin& skin);
// Null: reported, nothing copied.
void GetSkin(Skin* skin);

// Milliseconds after which a lone plain button selects itself; -1 = never.
int32_t SetAutoSelectDelay(int32_t ms);
int32_t GetAutoSelectDelay();

// Control kinds.
constexpr uint32_t ControlPlain = 0;
constexpr uint32_t ControlToggle = 1;
constexpr uint32_t ControlToggleNoDraw = 2;
constexpr uint32_t ControlRepeating = 5;

// TrackResult: bit 2 = the control took the stylus, bit 4 = select it.
constexpr uint16_t TrackNotTaken = 1;
constexpr uint16_t TrackCancelled = 2;
constexpr uint16_t TrackSelected = 6;

// Plays the click and queues EvControlSelect for the control.
// The control-selected event of a control, as SelectControl queues it, with its click
// sound and trace line; for a caller that hands it on itself.
runtime::Event SelectEvent(runtime::ControlRecord* control);
void SelectControl(runtime::ControlRecord* control);

uint16_t TrackBitmapButton(runtime::ControlRecord* control, uint16_t restId, uint16_t pressedId);
// The faces are loaded whole from the bitmap index's files; control gets the control
// when the result is TrackSelected, null otherwise.
uint16_t TrackFileButton(uint16_t objectId, uint16_t restId, uint16_t pressedId,
                         runtime::ControlRecord** control);
using TrackFeedback = void (*)(runtime::Form* form, runtime::ControlRecord* control, bool pressed);
uint16_t TrackWithFeedback(runtime::ControlRecord* control, TrackFeedback feedback);

void DrawControlBitmap(runtime::ControlRecord* control, bool pressed, uint16_t restId,
                       uint16_t pressedId);
// Pen-down, enter and repeat handling of a bitmap control of the active form; may write
// the event's time word. True when handled.
bool HandleBitmapControlEvent(uint16_t controlId, runtime::Event& event, uint16_t restId,
                              uint16_t pressedId);
void DrawHelpButton(uint16_t objectId, uint16_t bitmapId);

}  // namespace screen
