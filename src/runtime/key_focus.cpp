#include "runtime/key_focus.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <vector>

#include "kit/kit.h"
#include "kit/text_box.h"
#include "platform/display.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/shell.h"
#include "screen/alerts.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/controls.h"

namespace runtime {

static_assert(KeyBackspace == SDLK_BACKSPACE && KeyTab == SDLK_TAB && KeyReturn == SDLK_RETURN &&
              KeyEscape == SDLK_ESCAPE && KeySpace == SDLK_SPACE && KeyPadEnter == SDLK_KP_ENTER &&
              KeyUp == SDLK_UP && KeyDown == SDLK_DOWN && KeyRight == SDLK_RIGHT &&
              KeyLeft == SDLK_LEFT && KeyF1 == SDLK_F1);
static_assert(KeyModShift == KMOD_SHIFT);

namespace {

// How long a key press shows the button pressed: long enough to be seen.
constexpr uint32_t PressedLookMs = 100;

// The form table's row of the form: where Escape goes back, what Return presses.
const FormEntry* EntryOf(const Form* form) {
    for (const FormEntry& entry : InstalledApplication().forms) {
        if (form && entry.formId == form->id) return &entry;
    }
    return nullptr;
}

// The name field the ring left for a button: a tap gives its typing back.
kit::Widget* fieldLeft = nullptr;

ObjectRecord* Record(const Form* form, uint16_t id) {
    if (!form || id == 0 || GetObjectCount(form) == 0) return nullptr;
    const uint16_t index = GetObjectIndex(form, id);
    if (GetObjectId(form, index) != id) return nullptr;
    return GetObjectRecord(form, index);
}

bool IsUsable(const ObjectRecord* record) {
    return record && (record->attributes & ObjectAttrUsable) && record->width > 0 &&
           record->height > 0;
}

bool IsTypingField(const Form* form, const ObjectRecord* record) {
    if (!form || !record || !IsGuiRoutedForm(form->id)) return false;
    const uint16_t index = GetObjectIndexOfRecord(form, record);
    return index < GetObjectCount(form) && GetObjectKind(form, index) == ObjectKindField &&
           record->textBox != nullptr && record->textBox->IsShown();
}

// The usable buttons of the level and the shown name fields in reading order, then its
// help button.
std::vector<ObjectRecord*> Focusable(const FormLevel* level) {
    std::vector<ObjectRecord*> items;
    const Form* form = level->form;
    if (!form) return items;
    if (level->mode == FormModeBitmapButtons) {
        for (int i = 0; level->buttons && i < level->buttonCount; ++i) {
            if (IsUsable(level->buttons[i].record)) items.push_back(level->buttons[i].record);
        }
    } else {
        for (uint16_t i = 0; i < GetObjectCount(form); ++i) {
            ObjectRecord* record = GetObjectRecord(form, i);
            if (GetObjectKind(form, i) == ObjectKindControl && IsUsable(record) &&
                record->controlKind == 0 && record->id != level->helpObjectId) {
                items.push_back(record);
            }
        }
    }
    for (uint16_t i = 0; i < GetObjectCount(form); ++i) {
        ObjectRecord* record = GetObjectRecord(form, i);
        if (IsUsable(record) && IsTypingField(form, record)) items.push_back(record);
    }
    // Reading order: rows from the top (a row holds what starts above the middle of its
    // first object), left to right in each row.
    std::stable_sort(items.begin(), items.end(),
                     [](const ObjectRecord* a, const ObjectRecord* b) { return a->y < b->y; });
    std::vector<ObjectRecord*> ordered;
    size_t rowStart = 0;
    while (rowStart < items.size()) {
        const ObjectRecord* first = items[rowStart];
        size_t rowEnd = rowStart + 1;
        while (rowEnd < items.size() && items[rowEnd]->y < first->y + first->height / 2) ++rowEnd;
        std::vector<ObjectRecord*> row(items.begin() + long(rowStart),
                                       items.begin() + long(rowEnd));
        std::stable_sort(row.begin(), row.end(),
                         [](const ObjectRecord* a, const ObjectRecord* b) { return a->x < b->x; });
        ordered.insert(ordered.end(), row.begin(), row.end());
        rowStart = rowEnd;
    }
    // The help button in its corner comes last, so the ring starts on the screen's own
    // buttons.
    if (ObjectRecord* help = Record(form, level->helpObjectId); IsUsable(help)) {
        ordered.push_back(help);
    }
    return ordered;
}

// The focused object, or what took its place (a toggle's partner shown where it stood).
ObjectRecord* FocusedRecord(const FormLevel* level) {
    ObjectRecord* record = Record(level->form, level->focusId);
    if (IsUsable(record)) return record;
    if (!record) return nullptr;
    for (ObjectRecord* other : Focusable(level)) {
        if (other->x == record->x && other->y == record->y) return other;
    }
    return nullptr;
}

bool KitFocusTypes() {
    kit::Widget* focus = kit::GetFocus();
    return focus != nullptr && focus->IsShown() && dynamic_cast<kit::TextBox*>(focus) != nullptr;
}

void Focus(FormLevel* level, ObjectRecord* record) {
    level->focusId = record ? record->id : 0;
    level->focusShown = record != nullptr;
    if (!record) return;
    if (IsTypingField(level->form, record)) {
        kit::SetFocus(record->textBox);
        fieldLeft = nullptr;
    } else if (KitFocusTypes()) {
        // Typing stays with the field the ring is on; a button takes none.
        fieldLeft = kit::GetFocus();
        kit::SetFocus(nullptr);
    }
}

// The button Escape presses: the form's way back; on an alert the answer that is not
// the default (its only answer when it has one).
uint16_t BackButton(const FormLevel* level) {
    const Form* form = level->form;
    if (form->id == screen::AlertFormId) {
        uint16_t only = 0;
        for (uint16_t i = 0; i < GetObjectCount(form); ++i) {
            const ObjectRecord* record = GetObjectRecord(form, i);
            if (GetObjectKind(form, i) != ObjectKindControl || !IsUsable(record)) continue;
            if (record->id != form->defaultResult) return record->id;
            only = record->id;
        }
        return only;
    }
    const FormEntry* entry = EntryOf(form);
    return entry ? entry->backButton : 0;
}

// What Return presses while no button has the ring; 0 shows the ring instead.
uint16_t EnterButton(const FormLevel* level) {
    if (level->form->id == screen::AlertFormId) return level->form->defaultResult;
    const FormEntry* entry = EntryOf(level->form);
    return entry ? entry->enterButton : 0;
}

void ShowHelp(FormLevel* level) {
    Form* form = level->form;
    if (form->helpId == 0) return;
    if (IsUsable(Record(form, level->helpObjectId))) {
        PressFormButton(level->helpObjectId);
    } else if (const auto showTips = InstalledApplication().showTips) {
        showTips(form->helpId);
    }
}

void Step(FormLevel* level, int direction) {
    std::vector<ObjectRecord*> order = Focusable(level);
    if (order.empty()) return;
    ObjectRecord* current = level->focusShown ? FocusedRecord(level) : nullptr;
    if (!current && direction != 0) {
        // Typing in a name field: the ring starts from there.
        for (ObjectRecord* item : order) {
            if (IsTypingField(level->form, item) && item->textBox == kit::GetFocus())
                current = item;
        }
    }
    auto at = std::find(order.begin(), order.end(), current);
    if (at == order.end()) {
        // The first key shows the ring where it was last, or on the first in order.
        ObjectRecord* kept = FocusedRecord(level);
        auto keptAt = std::find(order.begin(), order.end(), kept);
        Focus(level, keptAt != order.end() ? *keptAt : order.front());
        return;
    }
    const long count = long(order.size());
    const long index = ((at - order.begin()) + direction + count) % count;
    Focus(level, order[size_t(index)]);
}

bool RingSource(SDL_Rect& around) {
    FormLevel* level = TopFormLevel();
    if (!level || !level->focusShown) return false;
    const ObjectRecord* record = FocusedRecord(level);
    if (!record) return false;
    around = SDL_Rect{record->x, record->y, Uint16(record->width), Uint16(record->height)};
    return true;
}

}  // namespace

bool PressFormButton(uint16_t objectId) {
    FormLevel* level = TopFormLevel();
    if (!level || !level->form) return false;
    Form* form = level->form;
    ObjectRecord* record = Record(form, objectId);
    if (!IsUsable(record)) return false;
    auto look = [&](bool pressed) {
        if (objectId == level->helpObjectId) {
            screen::Skin skin = {};
            screen::GetSkin(&skin);
            const uint16_t face = skin.ids[pressed ? screen::SkinHelpPressed : screen::SkinHelp];
            if (face) screen::DrawBitmapById(face, record->x, record->y, nullptr, nullptr, true);
        } else if (level->mode == FormModeBitmapButtons) {
            const uint16_t face = ButtonFace(level, objectId, pressed);
            if (face == 0) return;
            screen::DrawBitmapById(face, record->x, record->y, nullptr, nullptr, true);
        } else {
            screen::RenderTextButton(form, record, pressed);
        }
    };
    look(true);
    Delay(PressedLookMs);
    look(false);
    screen::SelectControl(record);
    return true;
}

bool HandleFocusKey(Event& event) {
    FormLevel* level = TopFormLevel();
    if (event.kind != EvKeyDown || !level || !level->form) return false;
    const uint16_t key = event.data.key.keyCode;
    const bool shift = (event.data.key.modifiers & KeyModShift) != 0;
    // A name field that has the typing keeps its own keys: its cursor, its spaces.
    const bool typing = KitFocusTypes();
    switch (key) {
        case SDLK_F1:
            ShowHelp(level);
            return true;
        case SDLK_ESCAPE: {
            const uint16_t back = BackButton(level);
            return back != 0 && PressFormButton(back);
        }
        case SDLK_TAB:
            Step(level, shift ? -1 : 1);
            return true;
        case SDLK_UP:
            Step(level, -1);
            return true;
        case SDLK_DOWN:
            Step(level, 1);
            return true;
        case SDLK_LEFT:
        case SDLK_RIGHT:
            if (typing) return false;
            Step(level, key == SDLK_LEFT ? -1 : 1);
            return true;
        case SDLK_SPACE:
        case SDLK_RETURN:
        case SDLK_KP_ENTER: {
            if (typing && key == SDLK_SPACE) return false;
            ObjectRecord* focused = level->focusShown ? FocusedRecord(level) : nullptr;
            if (focused && !IsTypingField(level->form, focused)) {
                return PressFormButton(focused->id);
            }
            const uint16_t enter = key == SDLK_SPACE && !focused ? 0 : EnterButton(level);
            if (enter != 0 && PressFormButton(enter)) return true;
            if (!focused) Step(level, 0);
            return true;
        }
        default:
            return false;
    }
}

namespace {

bool keysInUse = false;
// Where each form's ring stood when the form was last left with it shown, and the last
// two forms left: the ring comes back only on a return from a sub-screen (A, B, A), not
// on an alert made afresh each time.
std::map<uint16_t, uint16_t> ringOnLeaving;
uint16_t lastLeft = 0, leftBefore = 0;

}  // namespace

bool KeysInUse() {
    return keysInUse;
}

void NoteKeyUsed() {
    keysInUse = true;
}

void NoteFormLeft() {
    FormLevel* level = TopFormLevel();
    if (!level || !level->form) return;
    leftBefore = lastLeft;
    lastLeft = level->form->id;
    if (level->focusShown && level->focusId != 0) {
        ringOnLeaving[level->form->id] = level->focusId;
    } else {
        ringOnLeaving.erase(level->form->id);
    }
}

void NoteFormEntered() {
    FormLevel* level = TopFormLevel();
    if (!level || !level->form || !keysInUse || level->form->id != leftBefore) return;
    const auto kept = ringOnLeaving.find(level->form->id);
    if (kept == ringOnLeaving.end()) return;
    level->focusId = kept->second;
    level->focusShown = true;
}

void HideFocusRing() {
    keysInUse = false;
    FormLevel* level = TopFormLevel();
    if (level) level->focusShown = false;
    if (fieldLeft && fieldLeft->IsShown() && kit::GetFocus() == nullptr) kit::SetFocus(fieldLeft);
    fieldLeft = nullptr;
}

void ShowFocusOn(uint16_t objectId) {
    FormLevel* level = TopFormLevel();
    if (!level) return;
    level->focusId = objectId;
    level->focusShown = objectId != 0;
}

uint16_t ShownFocus() {
    FormLevel* level = TopFormLevel();
    if (!level || !level->focusShown) return 0;
    const ObjectRecord* record = FocusedRecord(level);
    return record ? record->id : 0;
}

void InstallFocusRing() {
    platform::SetFocusRingSource(&RingSource);
}

}  // namespace runtime
