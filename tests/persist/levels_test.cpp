// The "levels" file: the computer seats' levels, written and read back, damaged, and held
// only for the seat of the saved game they were written for.
#include "persist/levels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "persist/seats.h"

namespace {

using namespace persist;

void Entries(SeatLevelEntry e[SeatCount]) {
    std::memset(e, 0, sizeof(SeatLevelEntry) * SeatCount);
    const char* names[SeatCount] = {"Ann", "Robo 2", "Robo 3", ""};
    const uint8_t computer[SeatCount] = {0, 1, 1, 0};
    const uint8_t level[SeatCount] = {LevelClassic, LevelExpert, LevelBeginner, LevelClassic};
    for (int i = 0; i < SeatCount; ++i) {
        std::strncpy(e[i].name, names[i], 7);
        e[i].computer = computer[i];
        e[i].level = level[i];
    }
    e[1].hints = 3;
    e[1].givenAway = 12345;
    e[1].lastEntry = 45;
}

TEST(SeatLevels, RoundTrip) {
    SeatLevelEntry written[SeatCount], read[SeatCount];
    Entries(written);
    std::vector<uint8_t> bytes = EncodeSeatLevels(written);
    ASSERT_EQ(bytes.size(), SeatLevelsSize);
    EXPECT_EQ(bytes[0], 1);   // version
    EXPECT_EQ(bytes[2], 4);   // seats
    EXPECT_EQ(bytes[4 + 20 + 9], LevelExpert);
    EXPECT_EQ(bytes[4 + 20 + 12], 0x39);  // 12345 hundredths given away, low byte first
    EXPECT_EQ(bytes[4 + 20 + 13], 0x30);
    Repairs repairs;
    DecodeSeatLevels(bytes.data(), bytes.size(), read, &repairs);
    EXPECT_TRUE(repairs.empty());
    for (int i = 0; i < SeatCount; ++i) {
        EXPECT_STREQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].computer, written[i].computer);
        EXPECT_EQ(read[i].level, written[i].level);
        EXPECT_EQ(read[i].hints, written[i].hints);
        EXPECT_EQ(read[i].givenAway, written[i].givenAway);
        EXPECT_EQ(read[i].lastEntry, written[i].lastEntry);
    }
}

TEST(SeatLevels, DamagedPiecesPlayClassic) {
    SeatLevelEntry good[SeatCount];
    Entries(good);
    const std::vector<uint8_t> bytes = EncodeSeatLevels(good);
    struct Case {
        const char* what;
        size_t offset;  // byte changed (or the size cut to this)
        int value;      // -1: cut the file there
        int seatsKept;  // 0: every seat plays classic; 4: only the damaged seat does
        size_t repairAt;
    };
    const Case cases[] = {
        {"short", 30, -1, 0, 30},
        {"empty", 0, -1, 0, 0},
        {"version", 0, 2, 0, 0},
        {"seat count", 2, 3, 0, 0},
        {"unknown level", 4 + 20 + 9, 7, 4, 4 + 20 + 9},
        {"kind", 4 + 40 + 8, 2, 4, 4 + 40 + 8},
        {"name without end", 4 + 40 + 7, 'x', 4, 4 + 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = bytes;
        if (c.value < 0) {
            damaged.resize(c.offset);
        } else {
            damaged[c.offset] = uint8_t(c.value);
        }
        SeatLevelEntry read[SeatCount];
        Repairs repairs;
        DecodeSeatLevels(damaged.data(), damaged.size(), read, &repairs);
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_EQ(repairs[0].offset, c.repairAt);
        int expert = 0, beginner = 0;
        for (const SeatLevelEntry& e : read) {
            expert += e.level == LevelExpert;
            beginner += e.level == LevelBeginner;
        }
        if (c.seatsKept == 0) {
            EXPECT_EQ(expert + beginner, 0);
        } else {
            // Only the damaged seat loses its level: one of the two stays.
            EXPECT_EQ(expert + beginner, 1);
        }
    }
    // Tallies that cannot be: a last entry above the sum given away resets the count.
    std::vector<uint8_t> tally = bytes;
    tally[4 + 20 + 16] = 0xFF;
    tally[4 + 20 + 17] = 0xFF;
    SeatLevelEntry read[SeatCount];
    Repairs repairs;
    DecodeSeatLevels(tally.data(), tally.size(), read, &repairs);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].offset, 4u + 20 + 12);
    EXPECT_EQ(read[1].givenAway, 0u);
    EXPECT_EQ(read[1].hints, 0u);
    EXPECT_EQ(read[1].level, LevelExpert);  // the level stays
    SeatLevelEntry none[SeatCount];
    DecodeSeatLevels(nullptr, 0, none, nullptr);  // no file: all classic
    for (const SeatLevelEntry& e : none) EXPECT_EQ(e.level, LevelClassic);
}

// The hall of fame's marks of games played with hints: written and read back, a damaged
// one dropped, and only the marks of entries still listed kept when one is added.
TEST(SeatLevels, HallOfFameHintMarks) {
    SeatLevelEntry seats[SeatCount];
    Entries(seats);
    HallOfFameEntry marks[HallOfFameCapacity] = {};
    std::strncpy(marks[0].name, "Ann", 7);
    marks[0].total = 312;
    marks[0].time = {2026, 7, 0, 4, 12, 30, 5, 0};
    std::vector<uint8_t> bytes = EncodeSeatLevels(seats, marks);
    ASSERT_EQ(bytes.size(), SeatLevelsSize);
    SeatLevelEntry readSeats[SeatCount];
    HallOfFameEntry read[HallOfFameCapacity];
    Repairs repairs;
    DecodeSeatLevels(bytes.data(), bytes.size(), readSeats, &repairs, read);
    EXPECT_TRUE(repairs.empty());
    EXPECT_STREQ(read[0].name, "Ann");
    EXPECT_EQ(read[0].total, 312);
    EXPECT_EQ(read[0].time.wMinute, 30);
    EXPECT_EQ(read[1].name[0], '\0');
    bytes[4 + 80 + 7] = 'x';  // the mark's name runs on
    repairs.clear();
    DecodeSeatLevels(bytes.data(), bytes.size(), readSeats, &repairs, read);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].offset, 4u + 80);
    EXPECT_EQ(read[0].name[0], '\0');

    // In the program: a mark of an entry no longer listed goes when another is added.
    HallOfFameRecord saved = HallOfFame;
    HallOfFame = HallOfFameRecord{};
    HallOfFame.count = 1;
    HallOfFame.entries[0] = marks[0];
    MarkHallOfFameHints(marks[0]);
    EXPECT_TRUE(HallOfFameHadHints(marks[0]));
    HallOfFameEntry other = marks[0];
    other.total = 200;
    EXPECT_FALSE(HallOfFameHadHints(other));
    HallOfFame.entries[0] = other;  // the first entry pushed out by the second
    MarkHallOfFameHints(other);
    EXPECT_TRUE(HallOfFameHadHints(other));
    EXPECT_FALSE(HallOfFameHadHints(marks[0]));
    HallOfFame = saved;
}

// Each person's coach figures: a finished game adds the seat's hints and points given away
// to its name (computers have none); written and read back; erased with the statistics.
TEST(SeatLevels, CoachFiguresOfEachName) {
    ResetSeats();
    ClearCoachFigures();
    SetSeatName(0, "Ann");
    SetSeatName(1, "Robo 2");
    SetSeatComputer(1, true);
    for (int game = 0; game < 2; ++game) {
        for (int s = 0; s < 2; ++s) {
            ResetSeatTallies(s);
            AddSeatHint(s);
            AddSeatGivenAway(s, 1000 + 500 * uint32_t(game), false);
            CountCoachGame(s);
        }
    }
    const CoachNameFigures* ann = CoachFiguresOf("Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->games, 2u);
    EXPECT_EQ(ann->hints, 2u);
    EXPECT_EQ(ann->givenAway, 2500u);
    EXPECT_EQ(CoachFiguresOf("Robo 2"), nullptr);

    SeatLevelEntry seats[SeatCount];
    Entries(seats);
    CoachNameFigures figures[CoachNameCapacity] = {};
    figures[0] = *ann;
    std::vector<uint8_t> bytes = EncodeSeatLevels(seats, nullptr, figures);
    CoachNameFigures read[CoachNameCapacity];
    SeatLevelEntry readSeats[SeatCount];
    Repairs repairs;
    DecodeSeatLevels(bytes.data(), bytes.size(), readSeats, &repairs, nullptr, read);
    EXPECT_TRUE(repairs.empty());
    EXPECT_STREQ(read[0].name, "Ann");
    EXPECT_EQ(read[0].givenAway, 2500u);
    bytes[240 + 8] = 0;  // no games, yet figures: dropped
    bytes[240 + 9] = 0;
    repairs.clear();
    DecodeSeatLevels(bytes.data(), bytes.size(), readSeats, &repairs, nullptr, read);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].offset, 240u);
    EXPECT_EQ(read[0].name[0], '\0');

    ClearCoachFigures();
    EXPECT_EQ(CoachFiguresOf("Ann"), nullptr);
    for (int s = 0; s < SeatCount; ++s) ResetSeatTallies(s);
    ResetSeats();
}

// A level holds only while the saved game's seat has the name and kind it was written for.
TEST(SeatLevels, HoldOnlyForTheirOwnSeat) {
    std::string dir = std::string(QUILLOMAR_TEST_OUTPUT) + "/seat-levels";
    std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    setenv("QUILLOMAR_USER_DIR", dir.c_str(), 1);
    ResetSeats();
    SetSeatName(1, "Robo 2");
    SetSeatComputer(1, true);
    SetSeatName(2, "Robo 3");
    SetSeatComputer(2, true);
    SetSeatLevel(1, LevelExpert);
    SetSeatLevel(2, LevelBeginner);
    ResetSeatTallies(0);
    AddSeatHint(0);
    AddSeatGivenAway(0, 250, false);
    AddSeatGivenAway(0, 100, true);
    UndoSeatEntry(0);  // the entry taken back
    ASSERT_TRUE(SaveSeatLevels());
    ResetSeatTallies(0);
    SetSeatLevel(1, LevelClassic);
    SetSeatLevel(2, LevelClassic);
    SetSeatName(2, "Mech");  // another game's seat now
    LoadSeatLevels();
    EXPECT_EQ(GetSeatLevel(1), LevelExpert);
    EXPECT_EQ(GetSeatLevel(2), LevelClassic);
    EXPECT_EQ(GetSeatLevel(0), LevelClassic);
    EXPECT_EQ(GetSeatHints(0), 1);
    EXPECT_EQ(GetSeatGivenAway(0), 250u);
    unsetenv("QUILLOMAR_USER_DIR");
    ResetSeats();
    for (int i = 0; i < SeatCount; ++i) {
        SetSeatLevel(i, LevelClassic);
        ResetSeatTallies(i);
    }
}

}  // namespace
