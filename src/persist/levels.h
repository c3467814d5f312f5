// The coach's record of the game in progress: the level each computer seat plays at, and
// each seat's hints and points given away so far. The file "levels" in the player's
// folder, beside "prefs" (whose layout stays as it is).
//
//   0  2  version (1)
//   2  2  seats (4)
//   4 80  per seat, 20 bytes: name (8, zero-ended), computer flag (0/1), level (0 the
//         classic player, 1 beginner, 2 expert), hints (16 bits), points given away
//         (hundredths, 32 bits), of them the last entry's (for its undo, 32 bits)
//  84 156 the hall of fame's games played with hints, 6 x 26 bytes: name (8, zero-ended;
//         empty: none), total (16 bits), time (8 x 16 bits, as the hall of fame stores it)
// 240 1280 each person's coach figures, 64 x 20 bytes: name (8, zero-ended; empty: none),
//         games counted, hints, points given away (hundredths), 32 bits each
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
constexpr size_t SeatLevelEntrySize = 20;
constexpr size_t HintMarkSize = 26;
constexpr size_t CoachNameSize = 20;
constexpr int CoachNameCapacity = 64;  // names kept; the least recently finished goes first
constexpr size_t SeatLevelsSize = 4 + SeatLevelEntrySize * SeatCount + HintMarkSize * HallOfFameCapacity +
                                  CoachNameSize * CoachNameCapacity;

// A person's coach figures over the games finished with the coach.
struct CoachNameFigures {
    char name[8];
    uint32_t games;
    uint32_t hints;
    uint32_t givenAway;  // hundredths
};
// No sheet can give away more (15 entries and 2 x 15 + 3 keeps, far below 3000 each).
constexpr uint32_t MaxGivenAway = 100000000;
constexpr uint8_t LevelClassic = 0, LevelBeginner = 1, LevelExpert = 2;

struct SeatLevelEntry {
    char name[8];
    uint8_t computer;
    uint8_t level;
    uint16_t hints;
    uint32_t givenAway;  // hundredths of a point
    uint32_t lastEntry;  // hundredths, of the last entry (taken back by an undo)
};

// The level of a seat of the game in progress (LevelClassic for a person).
uint8_t GetSeatLevel(int seat);
void SetSeatLevel(int seat, uint8_t level);
// The coach's tallies of a seat in this game.
uint16_t GetSeatHints(int seat);
void AddSeatHint(int seat);
uint32_t GetSeatGivenAway(int seat);  // hundredths of a point
// A move that gave away `hundredths`; an entry's is remembered for its undo.
void AddSeatGivenAway(int seat, uint32_t hundredths, bool entry);
void UndoSeatEntry(int seat);
// A new game: no hints, nothing given away.
void ResetSeatTallies(int seat);

// A hall-of-fame entry of a game played with hints is marked (marks of entries no longer
// in the hall of fame go); whether an entry is marked.
void MarkHallOfFameHints(const HallOfFameEntry& entry);
bool HallOfFameHadHints(const HallOfFameEntry& entry);

// A person's game has finished with the coach: the seat's hints and points given away go
// to its name's figures. The figures of a person's name (null: none yet). Forgetting all.
void CountCoachGame(int seat);
const CoachNameFigures* CoachFiguresOf(const char* name);
void ClearCoachFigures();

// Reads the file (missing: every seat classic); a damaged piece is reset and said on
// stderr; a seat whose name or kind differs from the saved game's plays classic.
void LoadSeatLevels();
// Writes the levels and tallies with the seats' names and kinds (atomically), when
// something changed since the file was read or written, or always.
bool SaveSeatLevels(bool always = false);
const char* SeatLevelsPath();

// The file as entries. A short file, another version or seat count give all classic; a
// name without its end, a kind other than 0 and 1 resets that seat; an unknown level plays
// classic; tallies that cannot be (more given away than any sheet can, a last entry above
// the sum) are reset.
void DecodeSeatLevels(const uint8_t* bytes, size_t size, SeatLevelEntry out[SeatCount],
                      Repairs* repairs = nullptr, HallOfFameEntry marks[HallOfFameCapacity] = nullptr,
                      CoachNameFigures figures[CoachNameCapacity] = nullptr);
std::vector<uint8_t> EncodeSeatLevels(const SeatLevelEntry entries[SeatCount],
                                      const HallOfFameEntry marks[HallOfFameCapacity] = nullptr,
                                      const CoachNameFigures figures[CoachNameCapacity] = nullptr);

}  // namespace persist
