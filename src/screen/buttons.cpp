// Form buttons: bitmap faces from the level's range or framed text buttons composed off
// screen, with the screen under each button kept aside once per form level.
#include "screen/buttons.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/shell.h"
#include "screen/bitmaps.h"
#include "screen/image.h"
#include "screen/smooth_text.h"
#include "screen/text.h"

namespace screen {

namespace {
// Shows, hides and draws the buttons of the top form level. Showing marks the object usable, keeps
// a copy of the screen under it and then draws the face; hiding turns it off and puts that copy
// back. The copies sit in two parallel arrays of the level, keyed by the object's record, and
// belong to the level until RestoreUnder frees them. Saving must therefore come before drawing,
// and a record has to keep its place and size while its copy is held.
constexpr int TextButtonPixels = 11;
}  // namespace

namespace {

// The top level's object with this id: its index and record, or false.
bool FindObject(runtime::FormLevel* level, uint16_t id, uint16_t& index,
                runtime::ObjectRecord*& record) {
    // Nothing is looked up in a form without objects, since no index would be valid there.
    if (!level || !level->form || runtime::GetObjectCount(level->form) == 0) return false;
    index = runtime::GetObjectIndex(level->form, id);
    // Reading the id back from the found index is what tells a real match from an id the form does
    // not have.
    if (runtime::GetObjectId(level->form, index) != id) return false;
    record = runtime::GetObjectRecord(level->form, index);
    return record != nullptr;
}

// Compares record addresses, not ids, and answers -1 when the record has no copy or the level has
// no list.
int FindSaved(const runtime::FormLevel* level, const runtime::ObjectRecord* record) {
    if (!level->savedObjects) return -1;
    for (int i = 0; i < level->savedCount; ++i) {
        if (level->savedObjects[i] == record) return i;
    }
    return -1;
}

}  // namespace

// The level's mode chooses the style; in any other mode the call changes nothing.
void ShowFormButton(uint16_t controlId, bool pressed, bool draw) {
    runtime::FormLevel* level = runtime::TopFormLevel();
    if (!level) return;
    if (level->mode == runtime::FormModeBitmapButtons) {
        ShowBitmapButton(controlId, pressed, draw);
    } else if (level->mode == runtime::FormModeTextButtons) {
        ShowTextButton(controlId, pressed, draw);
    }
}

void HideFormButton(uint16_t controlId) {
    runtime::FormLevel* level = runtime::TopFormLevel();
    uint16_t index = 0;
    runtime::ObjectRecord* record = nullptr;
    if (!FindObject(level, controlId, index, record)) return;
    // A field is hidden through its own call, any other object by clearing its usable mark. Both
    // then give the screen back, if a copy was kept.
    if (runtime::GetObjectKind(level->form, index) == runtime::ObjectKindField) {
        runtime::HideField(level->form, index);
    } else {
        runtime::SetObjectUsable(record, 0);
    }
    RestoreUnder(level->form, index);
}

void ShowBitmapButton(uint16_t controlId, bool pressed, bool draw) {
    runtime::FormLevel* level = runtime::TopFormLevel();
    uint16_t index = 0;
    runtime::ObjectRecord* record = nullptr;
    if (!FindObject(level, controlId, index, record)) return;
    runtime::SetObjectUsable(record, 1);
    // With draw false the button becomes usable but the screen is neither saved nor touched.
    if (!draw) return;
    // Has to run before the face is drawn, or the kept copy would contain the button itself.
    SaveUnder(level->form, index);
    // The face is derived from the level's id range, so an id outside it, or a level without
    // buttons, has no picture to show.
    if (level->buttonCount == 0 || controlId < level->firstButtonId ||
        controlId > level->lastButtonId) {
        runtime::ReportError("button outside the form's button range");
        return;
    }
    const uint16_t face = runtime::ButtonFace(level, controlId, pressed);
    DrawBitmapById(face, record->x, record->y, nullptr, nullptr, true);
}

void ShowTextButton(uint16_t controlId, bool pressed, bool draw) {
    runtime::FormLevel* level = runtime::TopFormLevel();
    uint16_t index = 0;
    runtime::ObjectRecord* record = nullptr;
    if (!FindObject(level, controlId, index, record)) return;
    runtime::SetObjectUsable(record, 1);
    // Sized before SaveUnder, which copies exactly the record's width and height.
    SizeTextButton(level->form, record);
    if (!draw) return;
    SaveUnder(level->form, index);
    RenderTextButton(level->form, record, pressed);
}

// The width follows the bitmap font: a label of 80 pixels with a 3 pixel space gives 80 + 9 + 4 =
// 93, while one of 20 gives 33 and is raised to 72.
void SizeTextButton(runtime::Form*, runtime::ControlRecord* control) {
    if (!control) return;
    // At least a thumb's width, so that a short answer ("OK", "YES") is easy to hit.
    control->width = int16_t(
        std::max(TextWidth(control->text, -1) + 3 * CharWidth(' ') + 4, MinTextButtonWidth));
    control->height = TextButtonHeight;
}

// Composes the button on a surface of its own and puts it on the screen in one blit, so the
// half-drawn face is never shown. The button is sized here again, so callers need not do it first.
void RenderTextButton(runtime::Form* form, runtime::ControlRecord* control, bool pressed) {
    if (!control) return;
    SizeTextButton(form, control);
    const int16_t x = control->x, y = control->y;
    const uint16_t w = uint16_t(control->width), h = uint16_t(control->height);
    SDL_Surface* surface = CreateSurface(w, h);
    if (!surface) return;
    // The rounded face sits on what is drawn under the button (the alert's bottom bar),
    // which shows through its outer pixel.
    CopyFromTarget(surface, x, y, w, h);
    // The copy of the screen above must be taken before this switch. Everything up to the second
    // SetDrawTarget now draws into the surface, in coordinates that start at the button's corner.
    SDL_Surface* previous = SetDrawTarget(surface);

    SDL_Surface* faceImage = LoadImage(
        runtime::DataFilePath(pressed ? TextButtonFacePressed : TextButtonFaceRest).c_str());
    if (faceImage) {
        // The face is cut in two so that its right end keeps its shape at any width. At 72 wide,
        // body is 60 and end is 10: columns 1 to 60 come from the image's left, 61 to 70 from its
        // last 10 columns, and columns 0 and 71 stay as copied.
        const int body = std::max(0, int(w) - 2 - TextButtonFaceEnd);
        const int end = std::min(TextButtonFaceEnd, int(w) - 2);
        BlitPart(0, 0, uint16_t(body), uint16_t(h - 2), 1, 1, faceImage);
        BlitPart(int16_t(faceImage->w - end), 0, uint16_t(end), uint16_t(h - 2),
                 int16_t(1 + body), 1, faceImage);
        SDL_FreeSurface(faceImage);
    }

    // A pressed label moves one pixel right and down.
    const SDL_Rect labelRect = pressed ? SDL_Rect{1, 1, w, h} : SDL_Rect{0, 0, w, h};
    // The label in the smooth font of the game's other buttons (the bitmap font while
    // none is loaded); the button keeps the size the bitmap font gives it.
    const int labelWidth = SmoothTextWidth(control->text, TextButtonPixels, true);
    // A width of 0 selects the bitmap font. Otherwise a 30 pixel label on a 72 x 20 button starts
    // at (72 - 30) / 2 = 21 across and (20 - 11 - 3) / 2 = 3 down.
    if (labelWidth > 0) {
        DrawSmoothText(control->text, int16_t(labelRect.x + (int(w) - labelWidth) / 2),
                       int16_t(labelRect.y + (int(h) - TextButtonPixels - 3) / 2), TextButtonPixels,
                       true, Ink{30, 22, 12});
    } else {
        DrawTextInRect(control->text, labelRect, AlignCentreBoth, 0);
    }

    // The old target must be back before the blit, or the surface would be drawn onto itself.
    SetDrawTarget(previous);
    BlitSized(surface, x, y, w, h);
    SDL_FreeSurface(surface);
}

// The first copy wins: while one is held for the record, later calls return early, so redrawing a
// pressed or resting face cannot replace the clean background.
void SaveUnder(runtime::Form* form, uint16_t objectIndex) {
    runtime::FormLevel* level = runtime::TopFormLevel();
    if (!level || !form || !level->savedObjects || !level->savedSurfaces) return;
    runtime::ObjectRecord* record = runtime::GetObjectRecord(form, objectIndex);
    if (!record || FindSaved(level, record) >= 0) return;
    // A full list keeps what it has; that button's hiding then leaves the screen as is.
    if (level->savedCount >= runtime::MaxSavedBackgrounds) return;
    SDL_Surface* surface = CreateSurface(record->width, record->height);
    CopyFromTarget(surface, record->x, record->y, uint16_t(record->width),
                   uint16_t(record->height));
    level->savedObjects[level->savedCount] = record;
    level->savedSurfaces[level->savedCount] = surface;
    level->savedCount++;
}

void RestoreUnder(runtime::Form* form, uint16_t objectIndex) {
    runtime::FormLevel* level = runtime::TopFormLevel();
    if (!level || !form) return;
    runtime::ObjectRecord* record = runtime::GetObjectRecord(form, objectIndex);
    const int found = FindSaved(level, record);
    if (found < 0) return;
    SDL_Surface* surface = level->savedSurfaces[found];
    BlitSized(surface, record->x, record->y, uint16_t(record->width), uint16_t(record->height));
    if (surface) SDL_FreeSurface(surface);
    // Closes the gap in both arrays so that they stay parallel: with 4 entries and found at 1,
    // entries 2 and 3 move to 1 and 2. With the record gone from the list, the next showing takes
    // a fresh copy.
    for (int i = found; i + 1 < level->savedCount; ++i) {
        level->savedObjects[i] = level->savedObjects[i + 1];
        level->savedSurfaces[i] = level->savedSurfaces[i + 1];
    }
    level->savedCount--;
}

}  // namespace screen
