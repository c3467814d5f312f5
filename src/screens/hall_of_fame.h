// The hall of fame: the six best totals, their order, and form 1300 that shows them.
#pragma once

#include <cstdint>

#include "platform/file_time.h"
#include "runtime/event.h"

namespace screens {

constexpr uint16_t HallOfFameForm = 1300;
constexpr uint16_t HallOfFameSound = 83;

// Offers the total of a finished seat; 1 when it was entered, 0 when it does not
// rank among the six best.
int AddToHallOfFame(int seat, uint16_t total);

// The same, with the time of the entry given.
int AddToHallOfFameAt(int seat, uint16_t total, const platform::SYSTEMTIME& now);

// Rows of the entries made by the finished seats of the last game (at most four,
// one per seat; two seats may name the same row). Returns the number of marks.
int FindHallOfFameMarks(int marks[4]);

void DrawHallOfFame(const int* marks, int markCount);

bool HallOfFameHandler(runtime::Event& event);

}  // namespace screens
