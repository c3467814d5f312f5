// The text boxes of form fields: created on first show or hide, shown and hidden, read and set.
#include <cstring>

#include "kit/kit.h"
#include "kit/text_box.h"
#include "runtime/form.h"
#include "runtime/forms.h"
#include "runtime/shell.h"

namespace runtime {
namespace {

// The first box ShowField made: where the focus goes when a focused box is hidden.
kit::TextBox* gFocusFallback = nullptr;

kit::TextBox* CreateTextBox(FieldRecord* record, bool visible) {
    auto* box = new kit::TextBox(EnsureRootWidget(), record->x, record->y, record->width,
                                 record->height - 1);
    box->SetRedraw(true);
    box->SetColour(kit::Colour{255, 255, 255, 0});
    if (!visible) box->Hide();
    record->textBox = box;
    return box;
}

bool IsField(const Form* form, uint16_t index) {
    return index < form->objectCount && form->objects[index].kind == ObjectKindField &&
           form->objects[index].record != nullptr;
}

}  // namespace

char* GetObjectText(FieldRecord* record) {
    if (record->textBox != nullptr) {
        // A field made at run time has no buffer of its own yet.
        if (record->text == nullptr) {
            record->text = new char[TextBufferSize];
            record->text[0] = '\0';
        }
        std::strncpy(record->text, record->textBox->GetText(), TextBufferSize - 1);
        record->text[TextBufferSize - 1] = '\0';
    }
    return record->text;
}

void SetObjectText(FieldRecord* record, const char* text) {
    if (record->textBox != nullptr) record->textBox->SetText(text);
}

void ShowField(Form* form, uint16_t index) {
    if (index >= form->objectCount || form->objects[index].record == nullptr) return;
    ObjectRecord* record = form->objects[index].record;
    record->attributes |= ObjectAttrUsable;
    if (!IsField(form, index)) return;
    if (record->textBox == nullptr) {
        kit::TextBox* box = CreateTextBox(record, true);
        if (gFocusFallback == nullptr) gFocusFallback = box;
    }
    record->textBox->Show();
}

void HideField(Form* form, uint16_t index) {
    if (!IsField(form, index)) return;
    FieldRecord* record = form->objects[index].record;
    if (record->textBox == nullptr) {
        CreateTextBox(record, false);
        return;
    }
    kit::TextBox* box = record->textBox;
    box->Hide();
    if (box->HasFocus()) kit::SetFocus(gFocusFallback);
}

void HideFormFields(Form* form) {
    for (uint16_t i = 0; i < form->objectCount; ++i) HideField(form, i);
}

}  // namespace runtime
