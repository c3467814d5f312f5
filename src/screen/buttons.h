// Form buttons in both styles (custom bitmap faces, text buttons on a stretched face)
// with the screen under each kept aside once per form level.
#pragma once

#include <cstdint>

#include "runtime/form.h"
#include "screen/draw.h"

namespace screen {

constexpr int TextButtonHeight = 20;
constexpr int MinTextButtonWidth = 72;
constexpr int TextButtonFacePressed = 68;
constexpr int TextButtonFaceRest = 69;
// Columns at the right of a face that end every button, whatever its width.
constexpr int TextButtonFaceEnd = 10;

void ShowFormButton(uint16_t controlId, bool pressed, bool draw);
void HideFormButton(uint16_t controlId);
void ShowBitmapButton(uint16_t controlId, bool pressed, bool draw);
void ShowTextButton(uint16_t controlId, bool pressed, bool draw);
void SizeTextButton(runtime::Form* form, runtime::ControlRecord* control);
void RenderTextButton(runtime::Form* form, runtime::ControlRecord* control, bool pressed);
void SaveUnder(runtime::Form* form, uint16_t objectIndex);
void RestoreUnder(runtime::Form* form, uint16_t objectIndex);

}  // namespace screen
