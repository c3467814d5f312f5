// Each name's statistics: the file "stats" in the player's folder, beside "prefs".
// Its layout is in docs/STATS.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "persist/prefs.h"

namespace persist {

constexpr const char* StatisticsName = "stats";
constexpr uint16_t StatisticsVersion = 1;
constexpr size_t StatisticsHeaderSize = 4;
constexpr size_t NameStatisticsSize = 64;
constexpr int StatisticsCapacity = 64;  // names kept; the least recently seen goes first
constexpr int RecentTotalCount = 5;
// The best each row can give, and the bonus: no sheet totals more.
constexpr uint16_t MaxSheetTotal = 105 + 50 + 12 + 24 + 30 + 30 + 35 + 45 + 30 + 30 + 150;

// What is known of one name of one kind (a person and a computer of the same name are
// two names here).
struct NameStatistics {
    char name[8];  // up to 7 characters, zero-filled
    uint8_t computer;
    uint16_t best;
    uint32_t games;         // games it finished
    uint32_t totalSum;      // of their totals, for the average
    uint32_t bonusGames;    // games with the upper bonus
    uint32_t generalGames;  // games with a General scored above 0
    uint16_t recent[RecentTotalCount];  // the last totals, newest first; min(games, 5) used
    uint32_t faces[6];      // every die that landed in its turns, by face
};

struct StatisticsRecord {
    uint16_t count;  // 0..StatisticsCapacity, most recently seen first
    NameStatistics names[StatisticsCapacity];
};

extern StatisticsRecord Statistics;

// Reads the file (missing: no names); each damaged piece is reset and said on stderr.
void LoadStatistics();
// Writes it (atomically) when something changed since it was read or written.
bool SaveStatistics();
// Forgets every name (the file is written at the next save).
void ClearStatistics();
const char* StatisticsPath();

// The name's record, made (first in the list) when missing; the seat's name and kind.
NameStatistics* StatisticsOfSeat(int seat);
// A die of a seat's roll has landed.
void CountLanding(int seat, uint8_t face);
// A seat has filled its sheet.
void CountFinishedGame(int seat, int16_t total, bool bonus, bool general);

// The record as bytes. Decoding keeps the whole records the file holds (at most the
// count it states and StatisticsCapacity) and checks each: a name without its end or a
// kind other than 0 and 1 drops the record, as does a second record of the same name
// and kind; totals that do not fit together (more bonus games than games, a sum above
// games times the best, a recent total above the best, ...) reset that name's totals
// and keep its faces. A short header or another version gives no names.
void DecodeStatistics(const uint8_t* bytes, size_t size, StatisticsRecord& out,
                      Repairs* repairs = nullptr);
std::vector<uint8_t> EncodeStatistics(const StatisticsRecord& record);

}  // namespace persist
