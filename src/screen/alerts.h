// Alerts: a modal message form along the bottom of the screen, answered with a button;
// the screen under it is put back exactly.
#pragma once

#include <cstdint>

#include "runtime/form.h"

namespace screen {

constexpr uint16_t AlertFormId = 9000;
constexpr uint16_t AlertFirstButtonId = 9001;
constexpr uint16_t AlertMessageId = 9003;
constexpr int AlertMessageSize = 100;

struct AlertInfo {
    uint16_t type;
    uint16_t helpId;
    uint16_t buttonCount;
    uint16_t defaultButton;
};

// Index of the chosen button (0 for the first). second and third are not used.
uint16_t ShowAlert(uint16_t alertId, const char* message, const char* second, const char* third);
// Builds form 9000 for the alert; type receives the alert's icon type.
runtime::Form* BuildAlertForm(uint16_t alertId, const char* message, uint16_t* type);

// The message as the last BuildAlertForm left it (at most 99 characters).
const char* AlertMessageBuffer();

}  // namespace screen
