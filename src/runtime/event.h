// The event record: every input and every notification of the program travels as one.
#pragma once

#include <cstdint>

namespace runtime {

struct ObjectRecord;

enum EventKind : uint32_t {
    EvNone = 0,
    EvPenDown = 1,
    EvPenUp = 2,
    EvKeyDown = 4,
    EvControlEnter = 7,
    EvControlExit = 8,
    EvControlSelect = 9,
    EvControlRepeat = 10,
    EvAppStop = 22,
    EvFormLoad = 23,
    EvFormOpen = 24,
    EvGotoForm = 24577,
    EvFormEnter = 24578,
    EvFormExit = 24579,
    EvIgnored = 32766,
};

struct KeyEventData {
    uint16_t keyCode;   // low 16 bits of the SDL key symbol
    uint16_t scanCode;  // SDL's 8-bit scan code, widened
    uint16_t keyChar;   // the Unicode character SDL reports
    uint16_t modifiers; // SDL's modifier bits (shift for Shift+Tab)
};

struct FormEventData {
    uint16_t formId;
};

struct ControlEventData {
    uint16_t controlId;
    ObjectRecord* control;
    // EvControlSelect: the control's new value in the low byte.
    // EvControlRepeat: the time (Ticks) at which the next repeat is due.
    uint32_t value;
};

// Always copied whole. The first fields keep the record's order and widths; the
// data part is read by kind.
struct Event {
    uint32_t kind;
    uint8_t penDown;
    uint8_t reserved0;
    int16_t x;
    int16_t y;
    uint16_t reserved1;
    union {
        KeyEventData key;
        FormEventData form;
        ControlEventData control;
    } data;
};

}  // namespace runtime
