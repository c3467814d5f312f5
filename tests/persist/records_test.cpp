// The two stored records: layout at their offsets, defaults, kept and zeroed bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "persist/prefs.h"
#include "persist/record_bytes.h"

namespace persist {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds game and preferences records, passes them through the encoders and decoders, and compares
// the bytes and fields that come out. Entry fills one hall-of-fame entry and SampleGame uses it to
// build a whole game; Encode and Decode wrap the persist calls so that tests can chain them. The
// offset test ties each sampled field to a place in the file, while the round-trip tests show
// which bytes survive a decode followed by an encode. A null pointer with size 0 stands for a
// missing file and must give the first-run state or the default preferences.
HallOfFameEntry Entry(const char* name, uint16_t total, uint8_t computer, uint16_t day) {
    HallOfFameEntry e{};
    // At most seven characters are copied over the zeroed entry, so the bytes after a shorter name
    // stay zero and compare equal in memcmp.
    std::memcpy(e.name, name, std::min<size_t>(std::strlen(name), 7));
    e.total = total;
    e.computer = computer;
    e.time = {2026, 12, 5, day, 10, 41, 7, 250};
    return e;
}

// A saved game with a distinct value in every field.
SavedGame SampleGame() {
    // Starting from zero settles the unused entries and spare bytes too, which the memcmp checks
    // compare along with the fields.
    SavedGame g{};
    g.hallOfFame.count = 3;
    g.hallOfFame.entries[0] = Entry("Anna", 301, 0, 18);
    g.hallOfFame.entries[1] = Entry("Pocket", 250, 1, 17);
    g.hallOfFame.entries[2] = Entry("Ivan", 99, 0, 3);
    for (int s = 0; s < SeatCount; ++s) {
        PlayerRecord& p = g.seats[s];
        std::snprintf(p.name, sizeof p.name, "Seat%d", s);
        p.computer = s % 2;
        // Seats 0 to 2 play and seat 3 does not, so both states occur; offset 352 checks the state
        // of seat 3.
        p.seatState = s < 3 ? SeatPlaying : SeatNotInGame;
        // Seat s has its first s + 2 combinations scored and the rest open at -1. Seat 0 therefore
        // holds 0, 1, -1 and so on, and its score 2 appears in the file as 0xFFFF.
        for (int c = 0; c < CombinationCount; ++c) p.scores[c] = c < s + 2 ? int16_t(c % 5) : -1;
        p.rollsMade = int16_t(s);
        p.rollsLeft = int16_t(10 + s);
        // The faces run on from the seat number and wrap within 1 to 6: seat 0 has 1, 2, 3, 4, 5
        // and seat 3 has 4, 5, 6, 1, 2.
        for (int d = 0; d < DiceCount; ++d) p.dice[d] = uint8_t((s + d) % 6 + 1);
    }
    g.currentPlayer = 2;
    g.lastFormId = 1000;
    g.gameInProgress = 1;
    // The members are set in the order roll, stop, next, combination, reserved. The file order
    // differs: the reserved byte lies at 405, before the combination number at 406.
    g.undo = {1, 0, 1, 1017, 0x5A};
    g.computerStep = 2;
    const uint8_t throws[5] = {1, 0, 1, 0, 0};
    std::memcpy(g.throwFlags, throws, 5);
    g.controls.roll = 0;
    g.controls.stop = 1;
    g.controls.undo = 0;
    g.controls.next = 1;
    // Every third flag is on, so the flags at 426 and 429 read 1, while those at 427 and 440 read
    // 0.
    for (int c = 0; c < 15; ++c) g.controls.combinations[c] = c % 3 == 0;
    const uint8_t spinning[5] = {0, 1, 1, 0, 1};
    std::memcpy(g.controls.spinning, spinning, 5);
    return g;
}

Bytes Encode(const SavedGame& g) {
    // The encoder writes through a bare pointer, so the buffer must already have the full record
    // size.
    Bytes b(SavedGameSize);
    EncodeSavedGame(g, b.data());
    return b;
}

SavedGame Decode(const Bytes& b) {
    SavedGame g;
    DecodeSavedGame(b.data(), b.size(), g);
    return g;
}

TEST(SavedGameRecord, FieldsLieAtTheirOffsets) {
    Bytes b = Encode(SampleGame());
    struct Field {
        size_t offset;
        int width;
        uint32_t value;
    };
    // The offsets follow from the strides. An entry takes 28 bytes, so entry 1 starts at 2 + 28 =
    // 30; a seat takes 56, so seat 1 starts at 172 + 56 = 228 and the state of seat 3 is at 172 +
    // 3 * 56 + 12 = 352.
    const Field fields[] = {
        {0, 2, 3},                        // hall-of-fame count
        {2, 1, 0},     {3, 1, 'A'},       // entry 0: computer flag, name
        {12, 2, 301},  {14, 2, 2026},     // entry 0: total, year
        {16, 2, 12},   {20, 2, 18},       // month, day
        {24, 2, 41},   {28, 2, 250},      // minute, milliseconds
        {30, 1, 1},                       // entry 1 computer flag
        {40, 2, 250},                     // entry 1 total
        {172, 1, 'S'}, {176, 1, '0'},     // seat 0 name
        {180, 1, 0},   {184, 4, 0},       // seat 0 computer, state
        {188, 2, 0},   {192, 2, 0xFFFF},  // seat 0 scores 0 and 2 (open)
        {218, 2, 0},   {220, 2, 10},      // seat 0 rolls made, left
        {222, 1, 1},   {226, 1, 5},       // seat 0 dice 0 and 4
        {228, 1, 'S'}, {236, 1, 1},       // seat 1 name, computer flag
        {352, 4, 1},                      // seat 3 state: not in the game
        {396, 2, 2},   {398, 2, 1000},    // current player, last form
        {400, 1, 1},                      // game in progress
        {402, 1, 1},   {403, 1, 0},      {404, 1, 1}, {405, 1, 0x5A}, {406, 2, 1017},  // undo and its carried byte
        {408, 4, 2},                                                                // computer step
        {412, 1, 1},   {413, 1, 0},      {414, 1, 1},                               // throw flags
        {417, 1, 0},   {418, 1, 1},      {421, 1, 1},               // spinning flags
        {422, 1, 0},   {423, 1, 1},      {424, 1, 0}, {425, 1, 1},  // roll, stop, undo, next
        {426, 1, 1},   {427, 1, 0},      {429, 1, 1}, {440, 1, 0},  // combination flags
    };
    for (const Field& f : fields) {
        // A width other than 1 or 2 is read as four bytes, so a row of this table must use 1, 2 or
        // 4.
        uint32_t got = f.width == 1   ? b[f.offset]
                       : f.width == 2 ? ReadU16(&b[f.offset])
                                      : ReadU32(&b[f.offset]);
        EXPECT_EQ(got, f.value) << "offset " << f.offset;
    }
}

TEST(SavedGameRecord, ReadsBackWhatWasWritten) {
    SavedGame in = SampleGame();
    SavedGame out = Decode(Encode(in));
    // Comparing whole blocks of memory also covers the reserved bytes, which a check by field
    // would pass over.
    EXPECT_EQ(std::memcmp(&in.hallOfFame, &out.hallOfFame, sizeof in.hallOfFame), 0);
    EXPECT_EQ(std::memcmp(in.seats, out.seats, sizeof in.seats), 0);
    // From here the fields are compared one by one, so a field added to these parts of the record
    // needs its own line.
    EXPECT_EQ(out.currentPlayer, 2);
    EXPECT_EQ(out.lastFormId, 1000);
    EXPECT_EQ(out.gameInProgress, 1);
    EXPECT_EQ(out.undo.rollUsable, 1);
    EXPECT_EQ(out.undo.stopUsable, 0);
    EXPECT_EQ(out.undo.nextUsable, 1);
    EXPECT_EQ(out.undo.combinationId, 1017);
    EXPECT_EQ(out.undo.reserved, 0x5A);
    EXPECT_EQ(out.computerStep, 2u);
    EXPECT_EQ(std::memcmp(in.throwFlags, out.throwFlags, 5), 0);
    EXPECT_EQ(std::memcmp(&in.controls, &out.controls, sizeof in.controls), 0);
}

// The bytes between the records come back as zero; the reserved bytes inside a
// record (the entries', the seats' and the undo record's) are carried.
TEST(SavedGameRecord, FullHallOfFameComesBackByteForByteButReservedBytesAreZero) {
    SavedGame g = SampleGame();
    // All six entries are filled with seven-character names, so neither an unused entry nor a
    // short name can hide a lost byte.
    g.hallOfFame.count = 6;
    const uint16_t totals[6] = {300, 250, 250, 200, 150, 100};
    for (int i = 0; i < 6; ++i) {
        g.hallOfFame.entries[i] = Entry("Abcdefg", totals[i], i % 2, uint16_t(i + 1));
        // Each entry gets a different reserved value, 0x40 to 0x45, so a byte carried into the
        // wrong entry shows up.
        g.hallOfFame.entries[i].reserved = uint8_t(0x40 + i);
    }
    Bytes file = Encode(g);
    // Offset 405 is the undo record's reserved byte and must survive; the other six lie outside
    // the records and must come back as zero.
    for (size_t offset : {170, 171, 401, 405, 441, 442, 443}) file[offset] = 0x5A;

    // The marked bytes pass through the decoded struct before they are written again, so only what
    // the struct carries can return.
    Bytes again = Encode(Decode(file));
    for (size_t i = 0; i < SavedGameSize; ++i) {
        bool reserved = i == 170 || i == 171 || i == 401 || i >= 441;
        EXPECT_EQ(again[i], reserved ? 0 : file[i]) << "offset " << i;
    }
}

TEST(SavedGameRecord, MissingFileGivesFirstRunState) {
    SavedGame g;
    DecodeSavedGame(nullptr, 0, g);
    EXPECT_EQ(g.hallOfFame.count, 0);
    for (int s = 0; s < SeatCount; ++s) {
        EXPECT_STREQ(g.seats[s].name, "");
        EXPECT_EQ(g.seats[s].computer, 0);
        // On a first run the first two seats play and the others are out of the game.
        EXPECT_EQ(g.seats[s].seatState, s < 2 ? SeatPlaying : SeatNotInGame);
        EXPECT_EQ(g.seats[s].rollsLeft, 3);
        EXPECT_EQ(g.seats[s].rollsMade, 0);
        for (int16_t score : g.seats[s].scores) EXPECT_EQ(score, -1);
        // Only the range of a first-run die is fixed here, not its value.
        for (uint8_t die : g.seats[s].dice) EXPECT_TRUE(die >= 1 && die <= 6);
    }
    EXPECT_EQ(g.lastFormId, 1400);
    EXPECT_EQ(g.currentPlayer, 0);
    EXPECT_EQ(g.gameInProgress, 0);
    EXPECT_EQ(g.computerStep, 0u);
    EXPECT_EQ(g.controls.roll, 1);
    // The flags are 0 or 1, so a sum of zero means that each of them is off.
    EXPECT_EQ(g.controls.stop + g.controls.undo + g.controls.next, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g.throwFlags[i] + g.controls.spinning[i], 0);
}

TEST(PreferencesRecord, MissingFileGivesDefaults) {
    Preferences p;
    DecodePreferences(nullptr, 0, p);
    uint8_t b[PreferencesSize];
    EncodePreferences(p, b);
    // Volume is byte 4 and speed is byte 7. Comparing the encoded bytes also pins the defaults of
    // the bytes that have no named check below.
    const uint8_t expected[PreferencesSize] = {0, 0, 0, 0, 3, 0, 0, DefaultGameSpeed, 1};
    EXPECT_EQ(std::memcmp(b, expected, sizeof b), 0);
    EXPECT_EQ(p.VolumeLevel, 3);
    EXPECT_EQ(p.GameSpeed, DefaultGameSpeed);
}

TEST(PreferencesRecord, ReservedBytesAreKept) {
    uint8_t file[PreferencesSize];
    // Each byte gets a value of its own, such as 0xA8 at offset 8, so a byte that is dropped or
    // moved breaks the final comparison. The bytes set below replace the pattern at their offsets.
    for (size_t i = 0; i < sizeof file; ++i) file[i] = uint8_t(0xA0 + i);
    file[4] = 6;  // volume 6
    file[5] = 0;
    file[7] = 5;  // speed 5
    Preferences p;
    DecodePreferences(file, sizeof file, p);
    EXPECT_EQ(p.VolumeLevel, 6);
    EXPECT_EQ(p.GameSpeed, 5);
    uint8_t again[PreferencesSize];
    EncodePreferences(p, again);
    EXPECT_EQ(std::memcmp(file, again, sizeof file), 0);
}

}  // namespace
}  // namespace persist
