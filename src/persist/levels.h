// The level each computer seat of the game in progress plays at: the file "levels" in the
// player's folder, beside "prefs" (whose layout stays as it is).
//
//   0  2  version (1)
//   2  2  seats (4)
//   4 48  per seat, 12 bytes: name (8, zero-ended), computer flag (0/1), level (0 the
//         classic player, 1 beginner, 2 expert), 2 zero bytes
//
// A seat's level holds only while the saved game's seat has the same name and kind, so a
// file left from another game never changes how a seat plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "persist/prefs.h"
#include "persist/seats.h"

namespace persist {

constexpr const char* SeatLevelsName = "levels";
constexpr uint16_t SeatLevelsVersion = 1;
constexpr size_t SeatLevelsSize = 4 + 12 * SeatCount;
constexpr uint8_t LevelClassic = 0, LevelBeginner = 1, LevelExpert = 2;

struct SeatLevelEntry {
    char name[8];
    uint8_t computer;
    uint8_t level;
};

// The level of a seat of the game in progress (LevelClassic for a person).
uint8_t GetSeatLevel(int seat);
void SetSeatLevel(int seat, uint8_t level);

// Reads the file (missing: every seat classic); a damaged piece is reset and said on
// stderr; a seat whose name or kind differs from the saved game's plays classic.
void LoadSeatLevels();
// Writes the levels with the seats' names and kinds (atomically).
bool SaveSeatLevels();
const char* SeatLevelsPath();

// The file as entries. A short file, another version or seat count give all classic; a
// name without its end, a kind other than 0 and 1 or an unknown level resets that seat.
void DecodeSeatLevels(const uint8_t* bytes, size_t size, SeatLevelEntry out[SeatCount],
                      Repairs* repairs = nullptr);
std::vector<uint8_t> EncodeSeatLevels(const SeatLevelEntry entries[SeatCount]);

}  // namespace persist
