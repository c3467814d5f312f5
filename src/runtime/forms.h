// Forms and their objects: lookup, bounds, usable state, text, and forms made at run time.
#pragma once

#include <cstdint>

#include "runtime/event_queue.h"
#include "runtime/form.h"

namespace runtime {

// Forms.
Form* InitForm(uint16_t formId);
Form* GetActiveForm();
void SetActiveForm(Form* form);
void ClearActiveForm();
void SetFormHandler(Form* form, FormHandler handler);
bool DispatchToActiveForm(Event& event);
void EraseForm(Form* form);
bool IsFormDrawn(const Form* form);
Rect GetFormBounds(const Form* form);
void GetActiveFormBounds(Rect& rect);
const char* GetFormTitle(const Form* form);
uint16_t GetFormHelpId(const Form* form);

// Objects; indexes are positions in the form's object table.
uint16_t GetObjectCount(const Form* form);
uint16_t GetObjectIndex(const Form* form, uint32_t objectId);
uint16_t GetObjectId(const Form* form, uint16_t index);
uint32_t GetObjectKind(const Form* form, uint16_t index);
ObjectRecord* GetObjectRecord(const Form* form, uint16_t index);
ObjectRecord* GetActiveObjectRecord(uint16_t objectId);
uint16_t GetObjectIndexOfRecord(const Form* form, const ObjectRecord* record);
uint16_t GetMaxObjectId(const Form* form);
Rect GetObjectBounds(const Form* form, uint16_t index);
Rect GetObjectBoundsById(const Form* form, uint16_t objectId);
void SetObjectBounds(Form* form, uint16_t index, const Rect& rect);
void SetObjectBoundsById(Form* form, uint16_t objectId, const Rect& rect);
bool IsObjectUsable(const Form* form, uint16_t index);
// Usable bit of the object in the active form; its index goes to *index when given.
bool IsActiveObjectUsable(uint16_t objectId, uint16_t* index = nullptr);
// Only bit 0 of on counts.
void SetObjectUsable(ObjectRecord* record, uint32_t on);
// A control's ControlKind; for a field, non-zero when it has a text box.
uint32_t GetControlKind(const ObjectRecord* record);
char* GetObjectTextBuffer(ObjectRecord* record);

// Text boxes of fields, provided by the widget kit's side (runtime/fields.cpp).
char* GetObjectText(FieldRecord* record);
void SetObjectText(FieldRecord* record, const char* text);
void ShowField(Form* form, uint16_t index);
void HideField(Form* form, uint16_t index);
void HideFormFields(Form* form);

// Forms and objects made at run time. NewForm and the Add operations return null
// when the spare slots or the object table are used up.
constexpr int NewFormObjectCapacity = 10;
Form* NewForm(uint16_t formId, const char* title, int16_t x, int16_t y, int16_t width,
              int16_t height, uint16_t defaultResult, uint16_t helpId, int16_t reserved);
ControlRecord* AddControlObject(Form* form, uint16_t objectId, uint32_t controlKind,
                                const char* label, int16_t x, int16_t y, int16_t width,
                                int16_t height);
FieldRecord* AddFieldObject(Form* form, uint16_t objectId, int16_t x, int16_t y, int16_t width,
                            int16_t height);

// Error hooks: the program goes on; nothing is shown.
void ReportErrorIf(bool condition, const char* message);
void ReportError(const char* message);

}  // namespace runtime
