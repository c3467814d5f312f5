// The new-game form: seat count, person or computer per seat, and the names.
#pragma once

#include <cstdint>

#include "runtime/event.h"

namespace game {

constexpr uint16_t PlayerSetupForm = 1200;
constexpr uint16_t SetupStartButton = 1201;
constexpr uint16_t SetupBackButton = 1202;
constexpr uint16_t SetupMoreButton = 1203;
constexpr uint16_t SetupFewerButton = 1204;
constexpr uint16_t FirstSeatToggle = 1205;  // 1205 + 2i computer shown, 1206 + 2i person shown
constexpr uint16_t FirstSeatRowCell = 1216;
constexpr uint16_t SeatCountCell = 1220;
constexpr uint16_t FirstNameField = 1230;
constexpr uint16_t FirstSeatRowArea = 1240;
constexpr int SeatCountFrames = 29;
constexpr int MaxNameLength = 7;

bool PlayerSetupHandler(runtime::Event& event);

// Animates the count picture to a count 0..5 (0 and 5 show a refused step).
void ShowSeatCount(int16_t count);

void ShowSeatRows(int16_t count, bool fromRecords);

void StartNewGame(int16_t count);

// The form's state, for the record of what is shown.
int16_t SetupSeatCount();
uint16_t SeatCountFrame();

// Frame of the count picture that shows a count 0..5.
uint16_t SeatCountTargetFrame(int count);

}  // namespace game
