// The statistics screen (form 1900), reached from the hall of fame: the names that have
// finished a game, and a page per name with its totals and the faces of its rolls.
#pragma once

#include <cstdint>

#include "runtime/event.h"

namespace screens {

constexpr uint16_t StatisticsForm = 1900;

bool StatisticsHandler(runtime::Event& event);

}  // namespace screens
