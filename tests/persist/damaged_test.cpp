// Damaged files: short, out of range, oversized and random; each gives checked values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "persist/prefs.h"
#include "persist/record_bytes.h"

namespace persist {
namespace {

using Bytes = std::vector<uint8_t>;

// A valid game in progress with a full hall of fame: seats 1 to 3 play, seat 4 is
// out of the game.
Bytes GoodSavedGame() {
    SavedGame g;
    DefaultSavedGame(g);
    g.hallOfFame.count = 6;
    for (int i = 0; i < 6; ++i) {
        HallOfFameEntry& e = g.hallOfFame.entries[i];
        std::strcpy(e.name, "Player");
        e.name[6] = char('A' + i);
        e.total = uint16_t(300 - 20 * i);
        e.time = {2026, 6, 4, 4, 12, 30, 15, 500};
    }
    for (int s = 0; s < SeatCount; ++s) {
        std::strcpy(g.seats[s].name, s < 3 ? "Name" : "Out");
        g.seats[s].seatState = s < 3 ? SeatPlaying : SeatNotInGame;
        g.seats[s].scores[5] = 18;
        g.seats[s].dice[0] = 6;
    }
    g.currentPlayer = 1;
    g.lastFormId = 1000;
    g.gameInProgress = 1;
    g.undo = {1, 1, 0, 1012, 0};
    g.computerStep = 4;
    g.controls = {0, 1, 0, 0, {1, 1, 1}, {1, 0, 0, 0, 1}};
    Bytes b(SavedGameSize);
    EncodeSavedGame(g, b.data());
    return b;
}

// An empty file is there all the same: never a null pointer, which means no file.
const uint8_t* Data(const Bytes& b) {
    static const uint8_t none = 0;
    return b.empty() ? &none : b.data();
}

SavedGame Decode(const Bytes& b, Repairs* repairs = nullptr) {
    SavedGame g;
    DecodeSavedGame(Data(b), b.size(), g, repairs);
    return g;
}

// What every decoded record must satisfy, whatever the file held.
void ExpectInRange(const SavedGame& g) {
    ASSERT_LE(g.hallOfFame.count, 6);
    for (int i = 0; i < g.hallOfFame.count; ++i) {
        const HallOfFameEntry& e = g.hallOfFame.entries[i];
        EXPECT_LE(e.computer, 1);
        EXPECT_EQ(e.name[7], 0);
        EXPECT_TRUE(e.time.wMonth >= 1 && e.time.wMonth <= 12);
        EXPECT_LE(e.time.wDayOfWeek, 6);
        if (i > 0) {
            EXPECT_LE(e.total, g.hallOfFame.entries[i - 1].total);
        }
    }
    for (const PlayerRecord& s : g.seats) {
        EXPECT_NE(std::memchr(s.name, 0, 8), nullptr);
        EXPECT_LE(s.computer, 1);
        EXPECT_TRUE(s.seatState >= 0 && s.seatState <= 2);
        for (int16_t score : s.scores) EXPECT_TRUE(score >= -1 && score <= 150);
        EXPECT_TRUE(s.rollsLeft >= 0 && s.rollsLeft <= 48);
        EXPECT_TRUE(s.rollsMade >= 0 && s.rollsMade <= 48);
        for (uint8_t die : s.dice) EXPECT_TRUE(die >= 1 && die <= 6);
    }
    EXPECT_LE(g.currentPlayer, 3);
    EXPECT_LE(g.gameInProgress, 1);
    EXPECT_TRUE(g.undo.combinationId == 0 ||
                (g.undo.combinationId >= 1010 && g.undo.combinationId <= 1024));
    EXPECT_TRUE(g.computerStep <= 2 || g.computerStep == 4);
    EXPECT_TRUE(g.lastFormId >= 1000 && g.lastFormId <= 1800 && g.lastFormId % 100 == 0 &&
                g.lastFormId != 1700);
    const uint8_t* flags = reinterpret_cast<const uint8_t*>(&g.controls);
    for (size_t i = 0; i < sizeof g.controls; ++i) EXPECT_LE(flags[i], 1);
    for (uint8_t f : g.throwFlags) EXPECT_LE(f, 1);
}

// What of the good game a damaged file kept: the hall of fame by the last letters of
// its names, best first, and whether each other piece survived.
struct Kept {
    std::string entries;  // "ABCDEF" is the whole hall of fame
    bool game;            // the seats in the game and the table state
    bool outSeat;         // seat 4, out of the game
    bool lastForm;
};

Kept WhatWasKept(const SavedGame& g) {
    Kept k;
    for (int i = 0; i < g.hallOfFame.count; ++i) k.entries += g.hallOfFame.entries[i].name[6];
    k.game = std::strcmp(g.seats[1].name, "Name") == 0 && g.seats[2].seatState == SeatPlaying &&
             g.gameInProgress == 1 && g.computerStep == 4 && g.controls.roll == 0 &&
             g.controls.spinning[0] == 1;
    k.outSeat = std::strcmp(g.seats[3].name, "Out") == 0;
    k.lastForm = g.lastFormId == 1000;
    return k;
}

void Damage(Bytes& b, size_t offset, int width, uint32_t value) {
    if (width == 1) b[offset] = uint8_t(value);
    if (width == 2) WriteU16(&b[offset], uint16_t(value));
    if (width == 4) WriteU32(&b[offset], value);
    if (width == 8) std::memset(&b[offset], int(value), 8);
}

// Each field out of range in turn, with what is kept and the one line reported.
TEST(DamagedSavedGame, EachFieldOutOfRangeResetsTheSmallestPiece) {
    struct Case {
        std::string what;
        size_t offset;
        int width;
        uint32_t value;
        Kept kept;
        bool mended = false;   // the field is put right alone: the file is the good one
        uint32_t mendedTo = 0;  // but for this value of the field
    };
    const Kept noGame = {"ABCDEF", false, false, true};
    std::vector<Case> cases;
    // A field of one hall-of-fame entry: that entry alone goes, the others keep their order.
    struct EntryField {
        const char* name;
        size_t offset;
        int width;
        uint32_t value;
    };
    const EntryField entryFields[] = {
        {"computer flag 2", 0, 1, 2},      {"unterminated name", 8, 1, 'x'},
        {"total 9999", 10, 2, 9999},       {"year 1600", 12, 2, 1600},
        {"year 30828", 12, 2, 30828},      {"month 0", 14, 2, 0},
        {"month 13", 14, 2, 13},           {"day of the week 7", 16, 2, 7},
        {"day 0", 18, 2, 0},               {"day 31 of June", 18, 2, 31},
        {"hour 24", 20, 2, 24},            {"minute 60", 22, 2, 60},
        {"second 60", 24, 2, 60},          {"milliseconds 1000", 26, 2, 1000},
    };
    for (int entry : {0, 2, 5}) {
        for (const EntryField& f : entryFields) {
            std::string rest = "ABCDEF";
            rest.erase(size_t(entry), 1);
            cases.push_back({"entry " + std::to_string(entry) + " " + f.name,
                             2 + 28 * size_t(entry) + f.offset, f.width, f.value,
                             {rest, true, true, true}});
        }
    }
    // A bad field of a seat is mended alone (the game and the other seats kept) where
    // the game stays consistent; `mended` is the value it then holds.
    const Kept keptAll = {"ABCDEF", true, true, true};
    struct SeatField {
        const char* name;
        size_t offset;
        int width;
        uint32_t value;
        uint32_t mended;
    };
    std::vector<SeatField> seatFields = {
        {"unterminated name", 0, 8, 'A', 0},
        {"computer flag 6", 8, 1, 6, 0},
        {"computer flag 7", 8, 1, 7, 1},
        {"rolls made -1", 46, 2, 0xFFFF, 0},
        {"rolls made 49", 46, 2, 49, 0},
        {"rolls left -32768", 48, 2, 0x8000, 0},
        {"rolls left 30000", 48, 2, 30000, 0},
    };
    const int16_t maxScores[15] = {5, 10, 15, 20, 25, 30, 12, 24, 30, 30, 35, 45, 30, 30, 150};
    for (int i = 0; i < 15; ++i) {
        seatFields.push_back({"score -2", 16 + 2 * size_t(i), 2, 0xFFFE, 0xFFFF});
        seatFields.push_back({"score above the best", 16 + 2 * size_t(i), 2,
                              uint32_t(maxScores[i] + 1), 0xFFFF});
    }
    for (size_t d = 0; d < 5; ++d) {
        seatFields.push_back({"die 0", 50 + d, 1, 0, 1});
        seatFields.push_back({"die 7", 50 + d, 1, 7, 1});
    }
    for (const SeatField& f : seatFields) {
        const bool name = f.width == 8;
        cases.push_back({std::string("seat 1 ") + f.name, 172 + f.offset, f.width, f.value,
                         keptAll, true, f.mended});
        cases.push_back({std::string("seat 4 ") + f.name, 172 + 56 * 3 + f.offset, f.width,
                         f.value, {"ABCDEF", true, !name, true}, true, f.mended});
    }
    // The seat whose turn it is (seat 2, after its landing, dice 1 and 5 in the air, the
    // computer's next step 4): a field the turn depends on resets the game.
    const size_t turnSeat = 172 + 56;
    cases.push_back({"seat 2 die 1 in the air", turnSeat + 50, 1, 0, keptAll, true, 1});
    cases.push_back({"seat 2 die 2 landed", turnSeat + 51, 1, 0, noGame});
    cases.push_back({"seat 2 rolls made 49", turnSeat + 46, 2, 49, noGame});
    cases.push_back({"seat 2 rolls left 30000", turnSeat + 48, 2, 30000, noGame});
    cases.push_back({"seat 2 score above the best", turnSeat + 16, 2, 6, keptAll, true, 0xFFFF});
    cases.push_back({"seat 2 computer flag 3", turnSeat + 8, 1, 3, keptAll, true, 1});
    cases.push_back({"seat 2 computer flag 2 mid-step", turnSeat + 8, 1, 2, noGame});
    // A seat state out of range follows the sheet: a named seat or one with a score plays.
    cases.push_back({"seat 3 state 3", 172 + 56 * 2 + 12, 4, 3, keptAll, true, 0});
    cases.push_back({"seat 4 state -1", 172 + 56 * 3 + 12, 4, 0xFFFFFFFF, keptAll, true, 0});
    // The in-progress flag is what the seats say; the turn's seat must be playing.
    cases.push_back({"in progress 0", 400, 1, 0, keptAll, true, 1});
    cases.push_back({"in progress 2", 400, 1, 2, keptAll, true, 1});
    cases.push_back({"current player 4", 396, 2, 4, noGame});
    cases.push_back({"current player 4, out of the game", 396, 2, 3, noGame});
    // Every other field of the table state ends the game in progress.
    for (size_t at : {402, 403, 404}) cases.push_back({"undo flag", at, 1, 9, noGame});
    cases.push_back({"undo combination 1009", 406, 2, 1009, noGame});
    cases.push_back({"undo combination 1025", 406, 2, 1025, noGame});
    cases.push_back({"computer step 3", 408, 4, 3, noGame});
    cases.push_back({"computer step huge", 408, 4, 0x80000000, noGame});
    for (size_t at = 412; at < 441; ++at) cases.push_back({"a flag", at, 1, 2, noGame});
    // The last form alone.
    cases.push_back({"form 1700", 398, 2, 1700, {"ABCDEF", true, true, false}});
    cases.push_back({"form 1234", 398, 2, 1234, {"ABCDEF", true, true, false}});

    const Bytes good = GoodSavedGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + " at offset " + std::to_string(c.offset));
        Bytes b = good;
        Damage(b, c.offset, c.width, c.value);
        Repairs repairs;
        SavedGame g = Decode(b, &repairs);
        ExpectInRange(g);
        Kept k = WhatWasKept(g);
        EXPECT_EQ(k.entries, c.kept.entries);
        EXPECT_EQ(k.game, c.kept.game);
        EXPECT_EQ(k.outSeat, c.kept.outSeat);
        EXPECT_EQ(k.lastForm, c.kept.lastForm);
        if (c.mended) {
            Bytes expected = good;
            if (c.width == 8) {
                std::memset(&expected[c.offset], 'A', 7);
                expected[c.offset + 7] = 0;
            } else {
                Damage(expected, c.offset, c.width, c.mendedTo);
            }
            Bytes again(SavedGameSize);
            EncodeSavedGame(g, again.data());
            EXPECT_EQ(again, expected);
        }
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_EQ(repairs[0].offset, c.width == 8 ? c.offset + 7 : c.offset);
    }
}

TEST(DamagedSavedGame, ReservedBytesAndAValidFileResetNothing) {
    Bytes b = GoodSavedGame();
    for (size_t at : {170, 171, 401, 405, 441, 442, 443}) b[at] = 0xA5;
    Repairs repairs;
    SavedGame g = Decode(b, &repairs);
    Kept k = WhatWasKept(g);
    EXPECT_EQ(k.entries, "ABCDEF");
    EXPECT_TRUE(k.game && k.outSeat && k.lastForm);
    EXPECT_EQ(g.undo.reserved, 0xA5);
    EXPECT_TRUE(repairs.empty());
}

TEST(DamagedSavedGame, EntriesOutOfOrderAreSortedNotDropped) {
    struct Case {
        const char* what;
        std::vector<uint16_t> totals;  // of entries A..F as the file holds them
        std::string kept;
    };
    const Case cases[] = {
        {"two swapped", {300, 200, 260, 240, 280, 100}, "AECDBF"},
        {"reversed", {10, 20, 30, 40, 50, 60}, "FEDCBA"},
        {"last best", {300, 280, 260, 240, 220, 301}, "FABCDE"},
        {"ties keep their order", {100, 200, 100, 200, 100, 200}, "BDFACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = GoodSavedGame();
        for (size_t i = 0; i < 6; ++i) WriteU16(&b[2 + 28 * i + 10], c.totals[i]);
        Repairs repairs;
        SavedGame g = Decode(b, &repairs);
        ExpectInRange(g);
        EXPECT_EQ(WhatWasKept(g).entries, c.kept);
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_EQ(repairs[0].offset, 2u);
    }
}

TEST(DamagedSavedGame, CountOutOfRangeKeepsTheValidEntriesOfTheSix) {
    for (uint32_t count : {7u, 0xFFFFu}) {
        SCOPED_TRACE(count);
        Bytes b = GoodSavedGame();
        WriteU16(&b[0], uint16_t(count));
        b[2 + 28 * 4 + 16] = 9;  // entry E: day of the week 9
        Repairs repairs;
        SavedGame g = Decode(b, &repairs);
        EXPECT_EQ(WhatWasKept(g).entries, "ABCDF");
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_EQ(repairs[0].offset, 0u);
    }
}

// Slots past the count are written as zeros: a count that disagrees with the entries
// present (one bit flipped) keeps the intact entries and says so once; a count that
// agrees keeps its entries alone, silently.
TEST(DamagedSavedGame, ACountThatDisagreesWithTheEntriesKeepsTheIntactOnes) {
    struct Case {
        const char* what;
        uint16_t count;
        int emptiedFrom;  // slots from here on all zeros
        std::string kept;
        bool said;
    };
    const Case cases[] = {
        {"4 entries counted as 0", 0, 4, "ABCD", true},
        {"6 entries counted as 4", 4, 6, "ABCDEF", true},
        {"3 entries counted as 5", 5, 3, "ABC", true},
        {"3 entries counted as 3", 3, 3, "ABC", false},
        {"no entries counted as 0", 0, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = GoodSavedGame();
        WriteU16(&b[0], c.count);
        for (int i = c.emptiedFrom; i < 6; ++i) std::memset(&b[2 + 28 * size_t(i)], 0, 28);
        Repairs repairs;
        SavedGame g = Decode(b, &repairs);
        EXPECT_EQ(WhatWasKept(g).entries, c.kept);
        EXPECT_EQ(g.hallOfFame.count, c.kept.size());
        ASSERT_EQ(repairs.size(), c.said ? 1u : 0u);
        if (c.said) {
            EXPECT_EQ(repairs[0].offset, 0u);
            EXPECT_NE(repairs[0].what.find("disagrees with the entries present"), std::string::npos);
        }
    }
}

TEST(DamagedSavedGame, CutAtEveryFieldBoundary) {
    const Bytes good = GoodSavedGame();
    // Every field's start and end: what a file cut there keeps.
    std::vector<size_t> cuts = {0, 1, 2};
    const size_t entryFields[] = {1, 8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28};
    for (size_t e = 0; e < 6; ++e)
        for (size_t f : entryFields) cuts.push_back(2 + 28 * e + f);
    cuts.push_back(171);
    const size_t seatFields[] = {0, 8, 9, 12, 16, 18, 44, 46, 48, 50, 52, 55, 56};
    for (size_t s = 0; s < 4; ++s)
        for (size_t f : seatFields) cuts.push_back(172 + 56 * s + f);
    for (size_t at : {397, 398, 399, 400, 401, 402, 405, 406, 408, 412, 417, 422, 426, 440, 441,
                      442, 443, 444})
        cuts.push_back(at);

    for (size_t size : cuts) {
        SCOPED_TRACE(size);
        Repairs repairs;
        SavedGame g = Decode(Bytes(good.begin(), good.begin() + long(size)), &repairs);
        ExpectInRange(g);
        Kept k = WhatWasKept(g);
        size_t wholeEntries = size < 2 ? 0 : std::min<size_t>(6, (size - 2) / 28);
        EXPECT_EQ(k.entries, std::string("ABCDEF").substr(0, wholeEntries));
        EXPECT_EQ(k.game, size >= 441);
        EXPECT_EQ(k.outSeat, size >= 441);
        EXPECT_EQ(k.lastForm, size >= 400);
        // One line says where the file ends, unless only the trailing reserved bytes went.
        if (size < 441) {
            ASSERT_EQ(repairs.size(), 1u);
            EXPECT_EQ(repairs[0].offset, size);
        } else {
            EXPECT_TRUE(repairs.empty());
        }
    }
}

TEST(DamagedSavedGame, OversizedFileKeepsItsRecordAndSaysSo) {
    Bytes b = GoodSavedGame();
    for (size_t size : {445, 100000}) {
        SCOPED_TRACE(size);
        Bytes big = b;
        big.resize(size, 0xEE);
        Repairs repairs;
        Bytes again(SavedGameSize);
        EncodeSavedGame(Decode(big, &repairs), again.data());
        EXPECT_EQ(again, b);
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_EQ(repairs[0].offset, SavedGameSize);
    }
}

TEST(DamagedPreferences, EachFieldCutAndOversize) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint16_t volume;
        uint8_t speed;  // D stands for the default
        uint8_t byte8;
        std::vector<size_t> repairedAt;  // the offsets of the lines reported
    };
    constexpr uint8_t D = DefaultGameSpeed;
    const Case cases[] = {
        {"empty", {}, 3, D, 1, {0}},
        {"reserved only", {9, 9, 9, 9}, 3, D, 1, {4}},
        {"half a volume", {0, 0, 0, 0, 6}, 3, D, 1, {5}},
        {"volume only", {0, 0, 0, 0, 6, 0}, 6, D, 1, {6}},
        {"up to the speed", {0, 0, 0, 0, 6, 0, 0}, 6, D, 1, {7}},
        {"speed", {0, 0, 0, 0, 6, 0, 0, 8}, 6, 8, 1, {8}},
        {"byte 8", {0, 0, 0, 0, 6, 0, 0, 8, 0}, 6, 8, 0, {9}},
        {"whole", {0, 0, 0, 0, 6, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         6, 8, 0, {}},
        {"volume 8 keeps the speed", {0, 0, 0, 0, 8, 0, 0, 5, 1}, 3, 5, 1, {4, 9}},
        {"volume 0x0100", {0, 0, 0, 0, 0, 1, 0, 5, 1}, 3, 5, 1, {4, 9}},
        {"speed 0 keeps the volume", {0, 0, 0, 0, 7, 0, 0, 0, 1}, 7, D, 1, {7, 9}},
        {"speed 1", {0, 0, 0, 0, 7, 0, 0, 1, 1}, 7, D, 1, {7, 9}},
        {"speed 9", {0, 0, 0, 0, 0, 0, 0, 9, 1}, 0, D, 1, {7, 9}},
        {"speed 255", {0, 0, 0, 0, 0, 0, 0, 255, 1}, 0, D, 1, {7, 9}},
        {"both out of range", {0, 0, 0, 0, 9, 0, 0, 9, 1}, 3, D, 1, {4, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preferences p;
        Repairs repairs;
        DecodePreferences(Data(c.file), c.file.size(), p, &repairs);
        EXPECT_EQ(p.VolumeLevel, c.volume);
        EXPECT_EQ(p.GameSpeed, c.speed);
        EXPECT_EQ(p.reserved8, c.byte8);
        std::vector<size_t> at;
        for (const Repair& r : repairs) at.push_back(r.offset);
        EXPECT_EQ(at, c.repairedAt);
    }
    std::vector<uint8_t> big(5000, 0x04);
    Preferences p;
    Repairs repairs;
    DecodePreferences(big.data(), big.size(), p, &repairs);
    EXPECT_EQ(p.VolumeLevel, 3);  // 0x0404 is out of range
    EXPECT_EQ(p.GameSpeed, 4);
    ASSERT_EQ(repairs.size(), 2u);
    EXPECT_EQ(repairs[0].offset, 4u);
    EXPECT_EQ(repairs[1].offset, PreferencesSize);
}

// Random and mutated files: every value that comes out is in its range.
TEST(DamagedFiles, RandomAndMutatedFilesGiveValuesInRange) {
    std::mt19937 random(20261218);
    const Bytes good = GoodSavedGame();
    for (int round = 0; round < 3000; ++round) {
        Bytes b;
        if (round % 3 == 0) {
            b.resize(random() % 500);
            for (uint8_t& byte : b) byte = uint8_t(random());
        } else {
            b = good;
            int flips = 1 + random() % 4;
            for (int i = 0; i < flips; ++i) b[random() % b.size()] = uint8_t(random());
            if (round % 3 == 2) b.resize(random() % (SavedGameSize + 20));
        }
        SCOPED_TRACE(round);
        ExpectInRange(Decode(b));
        Preferences p;
        DecodePreferences(b.data(), std::min<size_t>(b.size(), 30), p);
        ASSERT_LE(p.VolumeLevel, 7);
        ASSERT_TRUE(p.GameSpeed >= 2 && p.GameSpeed <= 8);
    }
}

}  // namespace
}  // namespace persist
