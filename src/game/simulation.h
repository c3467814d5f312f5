// Whole games of computer seats played without the table: the game's own rules, the
// computer's own choices and the game's own random source, nothing drawn.
#pragma once

#include <cstdint>

#include "game/coach.h"

namespace game {

struct SimulatedSheet {
    int16_t scores[15];  // Ones .. General, as entered
    int16_t total;       // upper sum + lower sum + bonus
    bool bonus;
    uint32_t faces[6];  // faces that came up in this seat's rolls
};

struct SimulatedGame {
    int seats = 0;
    SimulatedSheet sheets[4];
    uint64_t faces[6] = {};  // faces that came up, over every seat's rolls
};

// One game of seats (1..4) computer seats, as a new game from the setup plays it: the
// setup draws each seat's resting dice, then seat after seat takes its turn; a turn
// throws all five dice, then the dice the computer picks while it has rolls left, and
// enters the combination it picks; rolls not used carry over to the seat's next turn.
// Each roll's dice come from platform::Random() in die order, as on the table.
// levels: each seat's level (null: all classic); levels other than classic need the
// strategy table (StrategyAvailable).
void PlayComputerGame(int seats, SimulatedGame& out, const ComputerLevel* levels = nullptr);

// A die thrown by the game's random source.
inline uint8_t ThrowDie(int random) {
    return static_cast<uint8_t>(random % 6 + 1);
}

}  // namespace game
