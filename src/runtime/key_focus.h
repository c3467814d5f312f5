// Keyboard play on the forms: a focus ring over the usable buttons (and the name fields of
// forms that take typing), moved with the arrows and Tab, pressed with Return or Space
// exactly as a tap presses; Escape takes the screen's way back, F1 its help.
#pragma once

#include <cstdint>

#include "runtime/event.h"

namespace runtime {

// SDL's modifier bits of a key event (KeyEventData::modifiers).
constexpr uint16_t KeyModShift = 0x0003;

// Key codes of KeyEventData::keyCode (SDL's key symbols), for the forms' handlers.
constexpr uint16_t KeyBackspace = 8;
constexpr uint16_t KeyTab = 9;
constexpr uint16_t KeyReturn = 13;
constexpr uint16_t KeyEscape = 27;
constexpr uint16_t KeySpace = 32;
constexpr uint16_t KeyPadEnter = 271;
constexpr uint16_t KeyUp = 273;
constexpr uint16_t KeyDown = 274;
constexpr uint16_t KeyRight = 275;
constexpr uint16_t KeyLeft = 276;
constexpr uint16_t KeyF1 = 282;

// The top form's keys that the form's own handler left: true when a key was used.
bool HandleFocusKey(Event& event);

// A tap: the ring goes until a key is used again.
void HideFocusRing();

// Puts the ring, shown, on an object of the top form (0: hides it).
void ShowFocusOn(uint16_t objectId);
// The object the top form's ring stands on while it shows; 0 otherwise.
uint16_t ShownFocus();

// Presses a usable button of the top form as a tap does: its pressed look, the click,
// the select event. False (nothing done) for a hidden or unknown button.
bool PressFormButton(uint16_t objectId);

// Lets the display lay the ring over the screen.
void InstallFocusRing();

// Whether the player plays by keys now: from a key on a form to the next tap.
bool KeysInUse();
// The form system's hooks: a key reached a form; a form is left (its ring is kept for
// it); a form is entered (the ring comes back where it was when the form was left, if
// the player still plays by keys).
void NoteKeyUsed();
void NoteFormLeft();
void NoteFormEntered();

}  // namespace runtime
