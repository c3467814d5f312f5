/*
 * Derives the spin time and slide steps from the speed preference, read at each call, so a changed
 * speed applies at once.
 */
#include "game/table_timing.h"

#include "persist/prefs.h"

namespace game {

int GameSpeedDivisor() {
    int speed = persist::Prefs.GameSpeed;
    return speed < 1 ? 1 : speed;
}

uint32_t SpinBeforeLandingMs() {
    return 2000u / static_cast<uint32_t>(GameSpeedDivisor());
}

int16_t SlideMove(int16_t distance, int16_t divisor) {
    if (divisor < 1) divisor = 1;
    int16_t move = static_cast<int16_t>(distance / divisor);
    // A short distance divides to 0, which would stall the slide: -5 by 12 moves -1 instead.
    if (move == 0 && distance != 0) move = distance > 0 ? 1 : -1;
    return move;
}

int16_t SlideDivisor() {
    // Speed 5 gives 2; above 12 the quotient is 0 and becomes 1.
    int16_t divisor = static_cast<int16_t>(12 / GameSpeedDivisor());
    return divisor < 1 ? 1 : divisor;
}

}  // namespace game
