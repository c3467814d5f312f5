// The order of the hall of fame and the rows it marks for the last game.
#include "screens/hall_of_fame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "persist/prefs.h"
#include "persist/seats.h"

namespace screens {
namespace {

// These tests check where a new total lands in the hall of fame and which rows are marked for
// finished seats. They work on the global seats and list in persist: each test sets up both, calls
// the function under test and reads the list or the marks back. Because that state outlives a
// test, each one resets the seats and clears or refills the list before relying on them.
platform::SYSTEMTIME At(uint16_t second, uint16_t ms = 0) {
    return platform::SYSTEMTIME{2026, 12, 5, 18, 11, 0, second, ms};
}

// Fills the list with the totals, entry i stamped at second i; names "e0", "e1", ...
void FillList(const std::vector<uint16_t>& totals) {
    // Only two characters of each name are written below, so the clear has to leave the rest zero
    // for RowOf to match "e0".
    persist::ClearHallOfFame();
    persist::HallOfFame.count = uint16_t(totals.size());
    for (size_t i = 0; i < totals.size(); ++i) {
        persist::HallOfFameEntry& e = persist::HallOfFame.entries[i];
        e.name[0] = 'e';
        // A single digit, so the names hold for at most ten entries.
        e.name[1] = char('0' + i);
        e.total = totals[i];
        e.time = At(uint16_t(i));
    }
}

std::vector<uint16_t> Totals() {
    std::vector<uint16_t> out;
    for (int i = 0; i < persist::HallOfFame.count; ++i)
        out.push_back(persist::HallOfFame.entries[i].total);
    return out;
}

// Gives the first matching row, or -1 when the name is absent, which is what a refused total
// expects.
int RowOf(const char* name) {
    for (int i = 0; i < persist::HallOfFame.count; ++i)
        if (std::strcmp(persist::HallOfFame.entries[i].name, name) == 0) return i;
    return -1;
}

TEST(AddToHallOfFame, RanksNewTotals) {
    struct Case {
        const char* what;
        std::vector<uint16_t> before;
        uint16_t total;
        int inserted;
        int row;
        std::vector<uint16_t> after;
    };
    // When 100 replaces 100 the totals look the same before and after, so only the return value
    // and row 5 show the insertion.
    const Case cases[] = {
        {"empty list", {}, 180, 1, 0, {180}},
        {"equal totals: newest first",
         {300, 250, 250, 200, 150, 100},
         250,
         1,
         1,
         {300, 250, 250, 250, 200, 150}},
        {"equal to the sixth pushes it out",
         {300, 250, 250, 200, 150, 100},
         100,
         1,
         5,
         {300, 250, 250, 200, 150, 100}},
        {"below the sixth",
         {300, 250, 250, 200, 150, 100},
         99,
         0,
         -1,
         {300, 250, 250, 200, 150, 100}},
        {"best of all", {300, 250}, 301, 1, 0, {301, 300, 250}},
        {"last of a short list", {300, 250}, 0, 1, 2, {300, 250, 0}},
    };
    persist::ResetSeats();
    persist::SetSeatName(2, "Newcomer");
    persist::SetSeatComputer(2, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillList(c.before);
        // Second 59 is later than any stamp from FillList, so the newcomer is the newest among
        // equals: 250 takes row 1, above both older 250s.
        EXPECT_EQ(AddToHallOfFameAt(2, c.total, At(59, 999)), c.inserted);
        EXPECT_EQ(Totals(), c.after);
        // The eight letters of "Newcomer" are cut to seven, leaving name[7] for the terminator.
        EXPECT_EQ(RowOf("Newcome"), c.row);
        if (c.row >= 0) {
            const persist::HallOfFameEntry& e = persist::HallOfFame.entries[c.row];
            EXPECT_EQ(e.computer, 1);
            EXPECT_EQ(e.name[7], 0);
            EXPECT_EQ(e.time.wMilliseconds, 999);
        }
    }
}

TEST(AddToHallOfFame, SameMillisecondKeepsTheOlderEntryAbove) {
    persist::ResetSeats();
    persist::SetSeatName(0, "Twin");
    FillList({200, 150});
    // At(1) is exactly the stamp of "e1", so total and time both tie and the new entry goes below
    // it.
    EXPECT_EQ(AddToHallOfFameAt(0, 150, At(1)), 1);
    EXPECT_EQ(RowOf("e1"), 1);
    EXPECT_EQ(RowOf("Twin"), 2);
}

TEST(HallOfFameMarks, RowsOfTheFinishedSeats) {
    persist::ResetSeats();
    for (int s = 0; s < 4; ++s) persist::SetSeatState(s, persist::SeatNotInGame);
    persist::ClearHallOfFame();
    int marks[4];
    EXPECT_EQ(FindHallOfFameMarks(marks), 0);

    // Seats 0 and 1: same name and the same total (Chance 20); seat 2 finished off the list.
    for (int s = 0; s < 3; ++s) {
        persist::SetSeatState(s, persist::SeatFinished);
        persist::SetSeatName(s, s < 2 ? "Same" : "Other");
        persist::SetSeatScore(s, 13, int16_t(s < 2 ? 20 : 5));
    }
    FillList({300, 20, 20});
    std::strcpy(persist::HallOfFame.entries[2].name, "Same");
    std::strcpy(persist::HallOfFame.entries[1].name, "Sam");  // a prefix is not the name
    // Both seats match row 2, so the row is reported once per seat; row 1 has the total 20 but
    // another name.
    ASSERT_EQ(FindHallOfFameMarks(marks), 2);
    EXPECT_EQ(marks[0], 2);
    EXPECT_EQ(marks[1], 2);

    persist::SetSeatState(0, persist::SeatPlaying);  // still playing: not marked
    // Seat 1 still matches row 2 and gives the one mark left.
    EXPECT_EQ(FindHallOfFameMarks(marks), 1);
}

}  // namespace
}  // namespace screens
