// The form stack: every visible screen runs as a modal form on it, with its buttons,
// saved backgrounds and help button, until something ends it.
#pragma once

#include <cstdint>

#include "runtime/event.h"
#include "runtime/form.h"

struct SDL_Surface;

namespace runtime {

constexpr int FormStackDepth = 20;
constexpr int MaxSavedBackgrounds = 100;
constexpr int MaxCustomButtons = 100;

constexpr int32_t FormModeBitmapButtons = 0;
constexpr int32_t FormModeTextButtons = 1;

struct CustomButton {
    ObjectRecord* record;
    SDL_Surface* normal;
    SDL_Surface* pressed;
    uint16_t face;  // a face of its own (SetButtonFace), 0: the range's
};

struct FormLevel {
    uint16_t buttonBitmapBase;
    int32_t mode;
    Form* form;
    uint16_t helpObjectId;
    FormHandler userHandler;
    uint16_t savedCount;
    ObjectRecord** savedObjects;  // MaxSavedBackgrounds entries
    SDL_Surface** savedSurfaces;  // MaxSavedBackgrounds entries
    uint16_t buttonCount;
    uint16_t firstButtonId;
    uint16_t lastButtonId;
    CustomButton* buttons;  // MaxCustomButtons entries
    bool penSeen;
    uint32_t openTicks;
    uint16_t focusId;  // the keyboard's focus ring: on this object,
    bool focusShown;   // shown since a key was used and until a tap
};

struct FormStackRecord {
    FormLevel levels[FormStackDepth];
    int16_t top;  // -1 when empty
};
extern FormStackRecord FormStack;

// The running form's level, null when the stack is empty.
FormLevel* TopFormLevel();
// Whether (x, y) lies on the running form's help button (a form that takes any tap as
// its own leaves that one to the help button).
bool OnHelpButton(int16_t x, int16_t y);

// The bitmap of a custom button's face, pressed or not: its own pair when it has one,
// else the range's (base + 2 x its place in the range, + 1 pressed); 0 outside the range.
uint16_t ButtonFace(const FormLevel* level, uint16_t controlId, bool pressed);
// Gives a button of the running form a pair of faces of its own (normalFace and
// normalFace + 1 pressed); 0 gives it back the range's. Nothing is drawn.
void SetButtonFace(uint16_t controlId, uint16_t normalFace);

Form* OpenForm(uint16_t formId, uint16_t firstButtonId, uint16_t lastButtonId,
               uint16_t firstBitmapId, uint16_t lastBitmapId);
Form* OpenPlainForm(Form* form);
Form* ActivateForm(Form* form);
void DrawForm(uint16_t backgroundId);
uint16_t RunForm(FormHandler handler);
uint16_t RunFormLoop(Form* form);
bool FormSystemHandler(Event& event);
void CloseForm(Form* previous);
void GotoForm(uint16_t formId);
void SendToHandler(Form* form, uint32_t kind);

}  // namespace runtime
