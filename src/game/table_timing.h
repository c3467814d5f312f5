// The game speed as the table's animations divide by it, and the dice slide's steps.
#pragma once

#include <cstdint>

namespace game {

// The speed preference, never below 1 so that it can divide.
int GameSpeedDivisor();

// How long the dice spin before they land by themselves (the computer's wait before
// its Stop, and a person's throw unless Stop is pressed first).
uint32_t SpinBeforeLandingMs();

// One step of a die's slide: the distance left divided by the divisor, at least a pixel.
int16_t SlideMove(int16_t distance, int16_t divisor);
// The divisor a slide starts with at the current speed.
int16_t SlideDivisor();

}  // namespace game
