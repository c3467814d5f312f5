/*
 * Finds forms by id, tracks the active one, reads and edits their objects, and builds forms while
 * the program runs. PristineForms holds the forms as parsed and WorkingForms the ones in use;
 * InitForm restores a working form's objects from its pristine twin. The active form is an index
 * into WorkingForms, reached through GetActiveForm. A run-time form starts with NewForm, which
 * empties the object list, and the Add calls then append to it.
 */
#include "runtime/forms.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "runtime/resources.h"
#include "screen/draw.h"

namespace runtime {
namespace {

// -1 means no active form. GetActiveForm checks the index against the table's current count.
int activeIndex = -1;

// Records made at run time, each with the text buffer it was given, so that a
// later opening reuses them instead of allocating again.

void CopyText(char* buffer, const char* text) {
    // The buffer must hold TextBufferSize bytes. It is zeroed first and the last byte is never
    // copied to, so a long text is cut but still terminated; a null text leaves it empty.
    if (!buffer) return;
    std::memset(buffer, 0, TextBufferSize);
    if (text) std::strncpy(buffer, text, TextBufferSize - 1);
}

// Does not stop at a match: the last form with the id wins, and every match loses its drawn bit.
// With ids 4, 7, 4, a search for 4 returns the third entry.
Form* FindLast(FormTable& table, uint16_t formId) {
    Form* found = nullptr;
    for (int i = 0; i < table.count; ++i) {
        Form& form = table.forms[i];
        if (form.id != formId) continue;
        form.attributes &= static_cast<uint16_t>(~FormAttrDrawn);
        found = &form;
    }
    return found;
}

// The next entry of the form's table with a record of its own that may be reused.
FormObject* AppendEntry(Form* form, uint32_t kind, ObjectRecord*& record, char*& text) {
    if (!form || form->objectCount >= form->objectCapacity) {
        ReportError("Object table full");
        return nullptr;
    }
    FormObject& entry = form->objects[form->objectCount++];
    auto& owned = RunTimeRecords(WorkingForms);
    // NewForm resets objectCount but leaves the entries, so this slot may still hold an earlier
    // record. Only a record listed in the map is reused; one read from the file is replaced by a
    // new allocation.
    auto it = entry.record ? owned.find(entry.record) : owned.end();
    if (it != owned.end()) {
        record = it->first;
        // Taken from the map, not from record->text: InitForm may have pointed that at the
        // pristine buffer, which the memset below would wipe.
        text = it->second;
    } else {
        record = static_cast<ObjectRecord*>(TableAllocate(WorkingForms, sizeof(ObjectRecord)));
        text = static_cast<char*>(TableAllocate(WorkingForms, TextBufferSize));
        owned[record] = text;
    }
    std::memset(record, 0, sizeof(ObjectRecord));
    std::memset(text, 0, TextBufferSize);
    entry.kind = kind;
    entry.record = record;
    return &entry;
}

}  // namespace

// A form found only in WorkingForms, such as one made by NewForm, comes back with its objects
// untouched; one found only in PristineForms gives null. Position, size and handler are not
// restored, only the objects.
Form* InitForm(uint16_t formId) {
    Form* working = FindLast(WorkingForms, formId);
    Form* pristine = FindLast(PristineForms, formId);
    if (!pristine) return working;
    if (!working) return nullptr;
    uint16_t count = pristine->objectCount;
    // Keeps the loop inside the working array: 12 pristine objects against a capacity of 10
    // restore the first 10.
    if (count > working->objectCapacity) count = working->objectCapacity;
    working->objectCount = count;
    for (uint16_t i = 0; i < count; ++i) {
        const FormObject& from = pristine->objects[i];
        FormObject& to = working->objects[i];
        // The entry's kind comes back too: a run-time object may have taken its place.
        to.kind = from.kind;
        if (!from.record) continue;
        if (!to.record)
            to.record =
                static_cast<ObjectRecord*>(TableAllocate(WorkingForms, sizeof(ObjectRecord)));
        // Whole: the working record now shares the pristine text buffer.
        *to.record = *from.record;
    }
    return working;
}

Form* GetActiveForm() {
    if (activeIndex < 0 || activeIndex >= WorkingForms.count) return nullptr;
    return &WorkingForms.forms[activeIndex];
}

// Matches by id, so a Form from either table selects the working entry. Null or an id not in
// WorkingForms leaves the active form as it was; ClearActiveForm is the way to have none.
void SetActiveForm(Form* form) {
    if (!form) return;
    for (int i = 0; i < WorkingForms.count; ++i) {
        if (WorkingForms.forms[i].id == form->id) {
            activeIndex = i;
            return;
        }
    }
}

void ClearActiveForm() {
    activeIndex = -1;
}

void SetFormHandler(Form* form, FormHandler handler) {
    if (form) form->handler = handler;
}

bool DispatchToActiveForm(Event& event) {
    Form* form = GetActiveForm();
    if (!form || !form->handler) return false;
    return form->handler(event);
}

void EraseForm(Form* form) {
    Form* active = GetActiveForm();
    SDL_Surface* target = screen::GetDrawTarget();
    if (active && target) {
        SDL_Rect rect{active->x, active->y, static_cast<Uint16>(active->width),
                      static_cast<Uint16>(active->height)};
        SDL_FillRect(target, &rect, SDL_MapRGB(target->format, 255, 255, 255));
        screen::UpdateScreen();
    }
    if (form) form->attributes |= FormAttrDrawn;
}

bool IsFormDrawn(const Form* form) {
    return form && (form->attributes & FormAttrDrawn) != 0;
}

Rect GetFormBounds(const Form* form) {
    if (!form) return {};
    return {form->x, form->y, form->width, form->height};
}

void GetActiveFormBounds(Rect& rect) {
    Form* form = GetActiveForm();
    if (form) rect = GetFormBounds(form);
}

const char* GetFormTitle(const Form* form) {
    return form ? form->title : nullptr;
}

uint16_t GetFormHelpId(const Form* form) {
    return form ? form->helpId : 0;
}

uint16_t GetObjectCount(const Form* form) {
    return form ? form->objectCount : 0;
}

// Only the low 16 bits of objectId count: 0x10005 finds object 5. The result 0 means the first
// entry but also no match, so a caller that must tell them apart compares GetObjectId at that
// index with the id.
uint16_t GetObjectIndex(const Form* form, uint32_t objectId) {
    if (!form) return 0;
    uint16_t id = static_cast<uint16_t>(objectId & 0xFFFF);
    for (uint16_t i = 0; i < form->objectCount; ++i) {
        const ObjectRecord* record = form->objects[i].record;
        if (record && record->id == id) return i;
    }
    return 0;
}

uint16_t GetObjectId(const Form* form, uint16_t index) {
    const ObjectRecord* record = GetObjectRecord(form, index);
    return record ? record->id : 0;
}

uint32_t GetObjectKind(const Form* form, uint16_t index) {
    if (!form || index >= form->objectCapacity) return 0;
    return form->objects[index].kind;
}

// The limit is the capacity, not objectCount, so an index past the last object reads a spare
// entry, whose record is null until the slot has been used.
ObjectRecord* GetObjectRecord(const Form* form, uint16_t index) {
    if (!form || index >= form->objectCapacity) return nullptr;
    return form->objects[index].record;
}

ObjectRecord* GetActiveObjectRecord(uint16_t objectId) {
    Form* form = GetActiveForm();
    if (!form) return nullptr;
    return GetObjectRecord(form, GetObjectIndex(form, objectId));
}

// Has a value of its own for no match: 65535, which GetObjectRecord turns into null because a
// 16-bit capacity never exceeds it.
uint16_t GetObjectIndexOfRecord(const Form* form, const ObjectRecord* record) {
    if (!form || !record) return 65535;
    for (uint16_t i = 0; i < form->objectCount; ++i) {
        if (form->objects[i].record == record) return i;
    }
    return 65535;
}

// The id 65535 is passed over, so ids 3, 65535 and 12 give 12.
uint16_t GetMaxObjectId(const Form* form) {
    uint16_t most = 0;
    if (!form) return 0;
    for (uint16_t i = 0; i < form->objectCount; ++i) {
        const ObjectRecord* record = form->objects[i].record;
        if (record && record->id != 65535 && record->id > most) most = record->id;
    }
    return most;
}

Rect GetObjectBounds(const Form* form, uint16_t index) {
    const ObjectRecord* record = GetObjectRecord(form, index);
    if (!record) return {};
    return {record->x, record->y, record->width, record->height};
}

Rect GetObjectBoundsById(const Form* form, uint16_t objectId) {
    return GetObjectBounds(form, GetObjectIndex(form, objectId));
}

void SetObjectBounds(Form* form, uint16_t index, const Rect& rect) {
    ObjectRecord* record = GetObjectRecord(form, index);
    if (!record) return;
    record->x = rect.x;
    record->y = rect.y;
    record->width = rect.width;
    record->height = rect.height;
}

void SetObjectBoundsById(Form* form, uint16_t objectId, const Rect& rect) {
    SetObjectBounds(form, GetObjectIndex(form, objectId), rect);
}

bool IsObjectUsable(const Form* form, uint16_t index) {
    const ObjectRecord* record = GetObjectRecord(form, index);
    return record && (record->attributes & ObjectAttrUsable) != 0;
}

bool IsActiveObjectUsable(uint16_t objectId, uint16_t* index) {
    Form* form = GetActiveForm();
    if (!form) return false;
    uint16_t at = GetObjectIndex(form, objectId);
    // Written before the usable test, so the index is filled in even when the answer is false;
    // with no active form it stays untouched.
    if (index) *index = at;
    return IsObjectUsable(form, at);
}

void SetObjectUsable(ObjectRecord* record, uint32_t on) {
    if (!record) return;
    if (on & 1) {
        record->attributes |= ObjectAttrUsable;
    } else {
        // Clears the usable bit and keeps the other attributes. A value of 2 lands here, since its
        // bit 0 is clear.
        record->attributes &= static_cast<uint8_t>(~ObjectAttrUsable);
    }
}

uint32_t GetControlKind(const ObjectRecord* record) {
    if (!record) return 0;
    if (record->textBox) return 1;
    return record->controlKind;
}

char* GetObjectTextBuffer(ObjectRecord* record) {
    return record ? record->text : nullptr;
}

// An id that InitForm finds keeps its slot: it takes the new position and size and starts again
// with no objects, while its title, default result, help id and handler stay as stored. An unknown
// id takes the next spare slot, which stays in use until the table is released.
Form* NewForm(uint16_t formId, const char* title, int16_t x, int16_t y, int16_t width,
              int16_t height, uint16_t defaultResult, uint16_t helpId, int16_t reserved) {
    Form* form = InitForm(formId);
    if (form) {
        form->x = x;
        form->y = y;
        form->width = width;
        form->height = height;
        form->objectCount = 0;
        return form;
    }
    if (!WorkingForms.forms || WorkingForms.count >= WorkingForms.capacity) {
        ReportError("No free form slot");
        return nullptr;
    }
    form = &WorkingForms.forms[WorkingForms.count++];
    form->id = formId;
    if (title) {
        if (!form->title) form->title = static_cast<char*>(std::calloc(TextBufferSize, 1));
        CopyText(form->title, title);
    } else {
        std::free(form->title);
        form->title = nullptr;
    }
    form->defaultResult = defaultResult;
    form->helpId = helpId;
    form->reserved = reserved;
    form->x = x;
    form->y = y;
    form->width = width;
    form->height = height;
    form->handler = nullptr;
    std::free(form->objects);
    form->objects =
        static_cast<FormObject*>(std::calloc(NewFormObjectCapacity, sizeof(FormObject)));
    form->objectCapacity = NewFormObjectCapacity;
    form->objectCount = 0;
    form->attributes = 0;
    return form;
}

// The offsets x and y are added to the form's corner once, here: x 5 on a form at x 20 is stored
// as 25. The form's position must therefore be final before objects are added.
ControlRecord* AddControlObject(Form* form, uint16_t objectId, uint32_t controlKind,
                                const char* label, int16_t x, int16_t y, int16_t width,
                                int16_t height) {
    ObjectRecord* record = nullptr;
    char* text = nullptr;
    if (!AppendEntry(form, ObjectKindControl, record, text)) return nullptr;
    record->id = objectId;
    record->x = static_cast<int16_t>(form->x + x);
    record->y = static_cast<int16_t>(form->y + y);
    record->width = width;
    record->height = height;
    record->controlKind = controlKind;
    record->text = text;
    CopyText(text, label);
    record->attributes = ObjectAttrUsable;
    return record;
}

FieldRecord* AddFieldObject(Form* form, uint16_t objectId, int16_t x, int16_t y, int16_t width,
                            int16_t height) {
    ObjectRecord* record = nullptr;
    char* text = nullptr;
    if (!AppendEntry(form, ObjectKindField, record, text)) return nullptr;
    record->id = objectId;
    record->x = static_cast<int16_t>(form->x + x);
    record->y = static_cast<int16_t>(form->y + y);
    record->width = width;
    record->height = height;
    // An empty buffer rather than none: every reader of a field's text expects one.
    record->text = text;
    // Unlike a new control, a new field starts with its usable bit off; SetObjectUsable turns it
    // on.
    record->attributes = 0;
    return record;
}

void ReportErrorIf(bool, const char*) {}

// Does nothing and returns, so callers must fail through their own result, as AppendEntry and
// NewForm do with null.
void ReportError(const char*) {}

}  // namespace runtime
