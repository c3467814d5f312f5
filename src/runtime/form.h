// The records of forms and their objects, as loaded from "frm.rr" and made at run time.
#pragma once

#include <cstdint>

#include "runtime/event.h"

namespace kit {
class TextBox;
}

namespace runtime {

constexpr uint16_t FormAttrDrawn = 0x0004;
constexpr uint16_t FormAttrRunning = 0x0080;
constexpr uint16_t FormAttrCloseRequested = 0x0100;

constexpr uint8_t ObjectAttrUsable = 0x01;
constexpr uint8_t ObjectAttrValue = 0x08;  // on/off value of toggling controls

constexpr uint32_t ObjectKindField = 0;
constexpr uint32_t ObjectKindControl = 1;

constexpr int TextBufferSize = 30;

// Fields and controls share one record in memory. A field's text box and a
// control's ControlKind occupy the same word in the file; here they are kept
// apart so that a pointer never has to live in 32 bits.
struct ObjectRecord {
    uint16_t id;
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
    uint16_t reserved0;
    char* text;  // run-time text buffer of TextBufferSize bytes, or null
    uint8_t attributes;
    uint8_t reserved1[3];
    uint32_t controlKind;  // control: ControlKind as read; field: 0
    kit::TextBox* textBox;  // field: its text box, none until first shown or hidden
    uint8_t reserved2[24];  // kept as read: 24 bytes of a field, 8 of a control
};
using FieldRecord = ObjectRecord;
using ControlRecord = ObjectRecord;

struct FormObject {
    uint32_t kind;  // ObjectKindField, ObjectKindControl, or another value with no record
    ObjectRecord* record;
};

using FormHandler = bool (*)(Event& event);

struct Form {
    uint16_t id;
    uint16_t attributes;
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
    FormHandler handler;
    uint16_t defaultResult;
    uint16_t helpId;
    int16_t reserved;  // set for forms made at run time, never read
    uint16_t objectCount;
    uint16_t objectCapacity;
    FormObject* objects;
    char* title;  // TextBufferSize bytes, or null
};

}  // namespace runtime
