// The form stack and the modal loop that runs each visible form until something ends it.
#include "runtime/form_stack.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/trace.h"
#include "runtime/event_queue.h"
#include "runtime/forms.h"
#include "runtime/key_focus.h"
#include "runtime/shell.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/controls.h"
#include "screen/smooth_text.h"
#include "screen/text.h"

namespace runtime {

// An index of -1 makes the first push land on level 0, and TopFormLevel answers null until then.
FormStackRecord FormStack = {{}, -1};

namespace {

constexpr int TitlePixels = 11;  // a title bar's text

// Opens beyond the stack's depth push nothing; their closes pop nothing.
int overflowDepth = 0;

// The index is a place in the form's object list, not an object id. Control kind 0 is also the
// kind whose selection ends a form in RunFormLoop, so toggles and other kinds are left out here.
bool IsPlainButton(const Form* form, uint16_t index, uint16_t helpObjectId) {
    if (GetObjectKind(form, index) != ObjectKindControl) return false;
    const ObjectRecord* record = GetObjectRecord(form, index);
    return record && record->controlKind == 0 && (record->attributes & ObjectAttrUsable) &&
           record->id != helpObjectId;
}

FormLevel* PushLevel() {
    // The slot to be taken is top + 1: the twentieth form sits on level 19, and a twenty-first is
    // refused.
    if (FormStack.top + 1 >= FormStackDepth) {
        ReportError("form stack full");
        // DrawForm and RunForm look at this count too. Without it they would draw or run the form
        // beneath in place of the refused one.
        overflowDepth++;
        return nullptr;
    }
    FormStack.top++;
    FormLevel* level = &FormStack.levels[FormStack.top];
    *level = FormLevel{};
    return level;
}

// Puts the help button in the form's top right corner under an id one past the highest in use:
// with 1207 the highest, it gets 1208, and a 40 pixel bitmap on a form 320 wide lands at x 280.
// helpObjectId stays 0 when the form has no help or the object can't be added, and the other
// functions read 0 as "no help button".
void AddHelpButton(FormLevel* level, Form* form) {
    level->helpObjectId = 0;
    if (!form || form->helpId == 0) return;
    screen::Skin skin = {};
    screen::GetSkin(&skin);
    int16_t w = 0, h = 0;
    if (skin.ids[screen::SkinHelp]) screen::GetBitmapSize(skin.ids[screen::SkinHelp], &w, &h);
    const uint16_t id = uint16_t(GetMaxObjectId(form) + 1);
    if (AddControlObject(form, id, 0, nullptr, int16_t(form->width - w), 0, w, h)) {
        level->helpObjectId = id;
    }
}

// Zeroed memory leaves each entry null until it is filled. CloseForm frees both lists and the
// surfaces counted by savedCount.
void AllocateSavedLists(FormLevel* level) {
    level->savedCount = 0;
    level->savedObjects =
        static_cast<ObjectRecord**>(calloc(MaxSavedBackgrounds, sizeof(ObjectRecord*)));
    level->savedSurfaces =
        static_cast<SDL_Surface**>(calloc(MaxSavedBackgrounds, sizeof(SDL_Surface*)));
}

// Paints from back to front: the background first, then the bars over it, so the order of the
// calls decides what covers what.
void DrawSkin(const Form* form) {
    screen::Skin skin = {};
    screen::GetSkin(&skin);
    Rect bounds = {0, 0, 0, 0};
    // These are the bounds of the active form, so a form must be activated before it is drawn, or
    // its right and bottom bars are placed by another form's size.
    GetActiveFormBounds(bounds);
    (void)form;
    auto draw = [](uint16_t id, int x, int y) {
        if (id) screen::DrawBitmapById(id, int16_t(x), int16_t(y), nullptr, nullptr, false);
    };
    // A skin piece with id 0 measures 0 by 0 and is skipped when drawing, so a skin may lack any
    // piece.
    auto size = [](uint16_t id, int16_t& w, int16_t& h) {
        w = h = 0;
        if (id) screen::GetBitmapSize(id, &w, &h);
    };
    int16_t w = 0, h = 0;
    draw(skin.ids[screen::SkinBackground], 0, 0);
    size(skin.ids[screen::SkinBottomBar], w, h);
    // Set against the lower edge: with a height of 240 and a bar 20 high, it starts at y 220.
    draw(skin.ids[screen::SkinBottomBar], 0, bounds.height - h);
    size(skin.ids[screen::SkinHorizontalBar], w, h);
    draw(skin.ids[screen::SkinHorizontalBar], 0, 0);
    draw(skin.ids[screen::SkinHorizontalBar], 0, bounds.height - h);
    size(skin.ids[screen::SkinVerticalBar], w, h);
    draw(skin.ids[screen::SkinVerticalBar], 0, 0);
    draw(skin.ids[screen::SkinVerticalBar], bounds.width - w, 0);
}

// The handler is called directly, not through the queue, so it has seen EvFormExit before the
// caller of RunFormLoop gets the result, and the form still counts as running while it does.
uint16_t Finish(Form* form, uint16_t result) {
    SendToHandler(form, EvFormExit);
    form->attributes &= uint16_t(~FormAttrRunning);
    platform::TraceLine("form %u exit", unsigned(form->id));
    return result;
}

}  // namespace

// The pointer leads into the fixed array. After CloseForm the same slot serves the next form
// opened, so don't keep it across a close.
FormLevel* TopFormLevel() {
    if (FormStack.top < 0 || FormStack.top >= FormStackDepth) return nullptr;
    return &FormStack.levels[FormStack.top];
}

bool OnHelpButton(int16_t x, int16_t y) {
    const FormLevel* level = TopFormLevel();
    if (!level || !level->form || level->helpObjectId == 0) return false;
    return PointInRect(x, y, GetObjectBoundsById(level->form, level->helpObjectId));
}

// With first id 1001 and base 2000, control 1003 has place 2: its normal face is 2004 and its
// pressed one 2005.
uint16_t ButtonFace(const FormLevel* level, uint16_t controlId, bool pressed) {
    if (!level || level->buttonCount == 0 || controlId < level->firstButtonId ||
        controlId > level->lastButtonId)
        return 0;
    const int place = controlId - level->firstButtonId;
    // The count is capped at MaxCustomButtons, so an id can lie within the range and still have no
    // entry in the array.
    if (place >= level->buttonCount) return 0;
    const uint16_t own = level->buttons ? level->buttons[place].face : 0;
    const uint16_t normal = own ? own : uint16_t(level->buttonBitmapBase + 2 * place);
    return uint16_t(normal + (pressed ? 1 : 0));
}

void SetButtonFace(uint16_t controlId, uint16_t normalFace) {
    FormLevel* level = TopFormLevel();
    // The lower bound is tested first, so the difference can't be negative. A form from
    // OpenPlainForm has no button array and is left alone.
    if (!level || !level->buttons || controlId < level->firstButtonId ||
        controlId - level->firstButtonId >= level->buttonCount)
        return;
    level->buttons[controlId - level->firstButtonId].face = normalFace;
}

// Only prepares the level; ActivateForm, DrawForm and RunForm follow. Each call needs one
// CloseForm, even when it returns null: either a level was pushed without a form, or the refused
// opening was counted and has to be counted off.
Form* OpenForm(uint16_t formId, uint16_t firstButtonId, uint16_t lastButtonId,
               uint16_t firstBitmapId, uint16_t lastBitmapId) {
    FormLevel* level = PushLevel();
    if (!level) return nullptr;
    Form* form = InitForm(formId);
    AddHelpButton(level, form);
    // Four zeros mean no custom buttons. Without this test the sum below would give 0 - 0 + 1, one
    // button with id 0. The last bitmap id plays no other part.
    if (firstButtonId == 0 && lastButtonId == 0 && firstBitmapId == 0 && lastBitmapId == 0) {
        level->buttonCount = 0;
    } else {
        // Both ends belong to the range: 1001 to 1004 gives 4. A reversed range can come out
        // negative and then counts as 0.
        const int count = int(lastButtonId) - int(firstButtonId) + 1;
        level->buttonCount =
            uint16_t(count < 0 ? 0 : (count > MaxCustomButtons ? MaxCustomButtons : count));
    }
    AllocateSavedLists(level);
    level->buttons = static_cast<CustomButton*>(calloc(MaxCustomButtons, sizeof(CustomButton)));
    level->firstButtonId = firstButtonId;
    level->lastButtonId = lastButtonId;
    for (int i = 0; form && level->buttons && i < level->buttonCount; ++i) {
        const uint16_t id = uint16_t(firstButtonId + i);
        if (GetObjectCount(form) == 0) break;
        const uint16_t index = GetObjectIndex(form, id);
        // A range id the form lacks gets no record rather than the form's first object.
        level->buttons[i].record =
            GetObjectId(form, index) == id ? GetObjectRecord(form, index) : nullptr;
    }
    level->mode = FormModeBitmapButtons;
    level->form = form;
    level->buttonBitmapBase = firstBitmapId;
    return form;
}

// Takes a form the caller already has, and draws its buttons as text. The level's button array
// stays null, so ButtonFace answers 0 for it. CloseForm is owed here just as after OpenForm.
Form* OpenPlainForm(Form* form) {
    FormLevel* level = PushLevel();
    if (!level) return nullptr;
    AddHelpButton(level, form);
    AllocateSavedLists(level);
    level->buttonCount = 0;
    for (uint16_t i = 0; form && i < GetObjectCount(form); ++i) {
        if (IsPlainButton(form, i, 0)) screen::SizeTextButton(form, GetObjectRecord(form, i));
    }
    level->mode = FormModeTextButtons;
    level->form = form;
    return form;
}

// Keep the returned form and hand it to CloseForm, which makes it active again. A null argument
// only asks which form is active.
Form* ActivateForm(Form* form) {
    Form* previous = GetActiveForm();
    if (form) SetActiveForm(form);
    return previous;
}

// Each step paints over the one before: background, skin, buttons, help button, title.
void DrawForm(uint16_t backgroundId) {
    FormLevel* level = TopFormLevel();
    if (overflowDepth > 0 || !level || !level->form) return;
    Form* form = level->form;
    EraseForm(form);
    if (backgroundId != 0) screen::DrawBitmapAtOrigin(backgroundId);
    DrawSkin(form);
    if (level->mode == FormModeBitmapButtons) {
        for (int i = 0; level->buttons && i < level->buttonCount; ++i) {
            const ObjectRecord* record = level->buttons[i].record;
            if (record && (record->attributes & ObjectAttrUsable)) {
                screen::ShowBitmapButton(uint16_t(level->firstButtonId + i), false, true);
            }
        }
    } else if (level->mode == FormModeTextButtons) {
        for (uint16_t i = 0; i < GetObjectCount(form); ++i) {
            if (IsPlainButton(form, i, level->helpObjectId)) {
                screen::ShowTextButton(GetObjectId(form, i), false, true);
            }
        }
    }
    if (form->helpId != 0 && level->helpObjectId != 0) {
        screen::Skin skin = {};
        screen::GetSkin(&skin);
        screen::DrawHelpButton(level->helpObjectId, skin.ids[screen::SkinHelp]);
    }
    if (form->title) {
        // Bitmap forms have their title at the screen's origin, text forms at their own corner;
        // both bars are 24 pixels high.
        const SDL_Rect titleRect = level->mode == FormModeBitmapButtons
                                       ? SDL_Rect{0, 0, Uint16(form->width), 24}
                                       : SDL_Rect{form->x, form->y, Uint16(form->width), 24};
        // In the smooth font of the rest of the game (the bitmap font while none is loaded).
        const int width = screen::SmoothTextWidth(form->title, TitlePixels, true);
        // A width of 0 leads to the bitmap font. Otherwise the text is centred by hand: a title
        // 100 wide in a bar of 320 starts 110 in, and (24 - 11 - 3) / 2 puts it 5 down.
        if (width > 0) {
            screen::DrawSmoothText(form->title, int16_t(titleRect.x + (titleRect.w - width) / 2),
                                   int16_t(titleRect.y + (titleRect.h - TitlePixels - 3) / 2),
                                   TitlePixels, true, screen::Ink{30, 22, 12});
        } else {
            screen::DrawTextInRect(form->title, titleRect, screen::AlignCentreBoth, 0);
        }
    }
}

// The caller's handler isn't installed on the form itself. FormSystemHandler is, and calls it from
// the level, so the common handling of focus, buttons and help surrounds it. A result of 0 means
// that no form was run.
uint16_t RunForm(FormHandler handler) {
    FormLevel* level = TopFormLevel();
    if (overflowDepth > 0 || !level || !level->form) return 0;
    level->form->handler = FormSystemHandler;
    level->userHandler = handler;
    level->penSeen = false;
    // The delay for selecting a lone button by itself counts from here.
    level->openTicks = Ticks();
    return RunFormLoop(level->form);
}

// Returns the id of the control that ended the form, or the form's default result when something
// else did.
uint16_t RunFormLoop(Form* form) {
    if (!form) return 0;
    form->attributes |= FormAttrRunning;
    SetActiveForm(form);
    if (!(form->attributes & FormAttrDrawn)) EraseForm(form);
    platform::TraceLine("form %u enter", unsigned(form->id));
    // Queued, not sent directly, so the handler gets it inside the loop and after events that were
    // already waiting.
    PostEventKind(EvFormEnter);
    Event event = {};
    for (;;) {
        GetEvent(event);
        // Tested after the fetch and before the handler runs, so the event in hand was not meant
        // for this form any more; it goes back into the queue for the loop that runs next.
        if (form->attributes & FormAttrCloseRequested) {
            form->attributes &= uint16_t(~FormAttrRunning);
            PostEvent(event);
            SendToHandler(form, EvFormExit);
            platform::TraceLine("form %u exit", unsigned(form->id));
            return form->defaultResult;
        }
        // True means the event is used up. A handler can therefore keep the form open by returning
        // true for a selection.
        if (form->handler && form->handler(event)) continue;
        switch (event.kind) {
            case EvControlSelect: {
                const ObjectRecord* control = event.data.control.control;
                if (control && control->controlKind == 0) {
                    return Finish(form, event.data.control.controlId);
                }
                break;
            }
            case EvAppStop:
                // Put back so that the loops of the forms beneath meet the stop request as well
                // and end in turn.
                PostEvent(event);
                return Finish(form, form->defaultResult);
            // The handler has already received this event above, so Finish is not used; it would
            // send the exit a second time.
            case EvFormExit:
                form->attributes &= uint16_t(~FormAttrRunning);
                platform::TraceLine("form %u exit", unsigned(form->id));
                return form->defaultResult;
            default:
                break;
        }
    }
}

// Works on the top level, whichever form's loop called it, so the running form has to be the top
// one.
bool FormSystemHandler(Event& event) {
    FormLevel* level = TopFormLevel();
    if (!level || !level->form) return false;
    Form* form = level->form;
    // The focus calls stand before the user's handler so that they happen even when it takes the
    // event.
    if (event.kind == EvPenDown) HideFocusRing();
    if (event.kind == EvKeyDown) NoteKeyUsed();
    if (event.kind == EvFormExit) NoteFormLeft();
    if (event.kind == EvFormEnter) NoteFormEntered();
    if (level->userHandler && level->userHandler(event)) return true;
    switch (event.kind) {
        case EvKeyDown:
            return HandleFocusKey(event);
        case EvPenDown: {
            level->penSeen = true;
            bool outcome = false;
            if (level->mode == FormModeBitmapButtons) {
                for (int i = 0; level->buttons && i < level->buttonCount; ++i) {
                    ObjectRecord* record = level->buttons[i].record;
                    if (!record) continue;
                    const uint16_t id = uint16_t(level->firstButtonId + i);
                    const uint16_t result = screen::TrackBitmapButton(
                        record, ButtonFace(level, id, false), ButtonFace(level, id, true));
                    // Bit 2 says that the button took the press and ends the search; bit 4 says
                    // that it is also to be selected. So 6 selects, 2 only ends the search, and 0
                    // goes on to the next button.
                    if (result & 2) {
                        if (result & 4) screen::SelectControl(record);
                        outcome = true;
                        break;
                    }
                }
            } else if (level->mode == FormModeTextButtons) {
                for (uint16_t i = 0; i < GetObjectCount(form); ++i) {
                    if (!IsPlainButton(form, i, level->helpObjectId)) continue;
                    ObjectRecord* record = GetObjectRecord(form, i);
                    const uint16_t result =
                        screen::TrackWithFeedback(record, screen::RenderTextButton);
                    if (result & 2) {
                        if (result & 4) screen::SelectControl(record);
                        outcome = true;
                        break;
                    }
                }
            }
            if (form->helpId != 0 && level->helpObjectId != 0) {
                screen::Skin skin = {};
                screen::GetSkin(&skin);
                ControlRecord* help = nullptr;
                const uint16_t result =
                    screen::TrackFileButton(level->helpObjectId, skin.ids[screen::SkinHelp],
                                            skin.ids[screen::SkinHelpPressed], &help);
                if (result & 2) {
                    if (result & 4) screen::SelectControl(help);
                    return true;
                }
            }
            return outcome;
        }
        case EvControlSelect:
            // The help button has control kind 0 like the others; if its selection were passed on,
            // RunFormLoop would end the form with the help button's id.
            if (level->helpObjectId != 0 && event.data.control.controlId == level->helpObjectId) {
                if (const auto showTips = InstalledApplication().showTips) showTips(form->helpId);
                return true;
            }
            return false;
        case EvNone: {
            const int32_t delay = screen::GetAutoSelectDelay();
            // A delay of -1 turns automatic selection off. The unsigned difference stays right
            // when the tick counter wraps. With a delay of 5000 and opening at 1000, tick 6000
            // still waits and 6001 goes on.
            if (delay == -1 || level->penSeen || Ticks() - level->openTicks <= uint32_t(delay)) {
                return true;
            }
            ObjectRecord* lone = nullptr;
            int count = 0;
            for (uint16_t i = 0; i < GetObjectCount(form); ++i) {
                if (GetObjectKind(form, i) != ObjectKindControl) continue;
                ObjectRecord* record = GetObjectRecord(form, i);
                if (record && record->controlKind == 0 && (record->attributes & ObjectAttrUsable)) {
                    lone = record;
                    ++count;
                }
            }
            if (count == 1) {
                screen::SelectControl(lone);
            } else {
                // With no button or several there is nothing to pick by itself; setting the flag
                // spares this form the search on later idle events.
                level->penSeen = true;
            }
            return true;
        }
        default:
            return false;
    }
}

// Releases what the opening allocated, but not the form record.
void CloseForm(Form* previous) {
    if (overflowDepth > 0) {
        overflowDepth--;
        return;
    }
    FormLevel* level = TopFormLevel();
    if (!level) return;
    // The surfaces go before the list that holds their pointers.
    for (int i = 0; level->savedSurfaces && i < level->savedCount; ++i) {
        if (level->savedSurfaces[i]) SDL_FreeSurface(level->savedSurfaces[i]);
    }
    free(level->savedObjects);
    free(level->savedSurfaces);
    level->savedObjects = nullptr;
    level->savedSurfaces = nullptr;
    level->savedCount = 0;
    free(level->buttons);
    level->buttons = nullptr;
    level->buttonCount = 0;
    if (previous) SetActiveForm(previous);
    // Text boxes belong to the root widget, not to the form, so they would stay on screen after
    // it. This has to come before the level is cleared, which forgets the form.
    if (level->form) HideFormFields(level->form);
    *level = FormLevel{};
    FormStack.top--;
}

// The order matters: EvFormExit ends the running loop first, and EvGotoForm stays queued behind it
// for whichever loop fetches next.
void GotoForm(uint16_t formId) {
    PostEventKind(EvFormExit);
    Event event = {};
    event.kind = EvGotoForm;
    event.data.form.formId = formId;
    PostEvent(event);
}

// Goes past the queue and ignores the handler's answer; all event data but the kind is zero.
void SendToHandler(Form* form, uint32_t kind) {
    if (!form || !form->handler) return;
    Event event = {};
    event.kind = kind;
    form->handler(event);
}

}  // namespace runtime
