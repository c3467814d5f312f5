// Damaged files: short, out of range, oversized and random; each gives checked values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "persist/prefs.h"
#include "persist/record_bytes.h"

namespace persist {
namespace {

using Bytes = std::vector<uint8_t>;

// A valid game in progress with a full hall of fame.
Bytes GoodSavedGame() {
    SavedGame g;
    DefaultSavedGame(g);
    g.hallOfFame.count = 6;
    for (int i = 0; i < 6; ++i) {
        HallOfFameEntry& e = g.hallOfFame.entries[i];
        std::strcpy(e.name, "Player");
        e.total = uint16_t(300 - 20 * i);
        e.time = {2026, 6, 1, 4, 12, 30, 15, 500};
    }
    for (int s = 0; s < SeatCount; ++s) {
        std::strcpy(g.seats[s].name, "Name");
        g.seats[s].seatState = SeatPlaying;
        g.seats[s].scores[5] = 18;
        g.seats[s].dice[0] = 6;
    }
    g.currentPlayer = 1;
    g.lastFormId = 1000;
    g.gameInProgress = 1;
    g.undo = {1, 1, 0, 1012};
    g.computerStep = 4;
    g.controls = {0, 1, 0, 0, {1, 1, 1}, {1, 0, 0, 0, 1}};
    Bytes b(SavedGameSize);
    EncodeSavedGame(g, b.data());
    return b;
}

SavedGame Decode(const Bytes& b) {
    SavedGame g;
    DecodeSavedGame(b.data(), b.size(), g);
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

TEST(DamagedSavedGame, TruncatedAtEveryFieldBoundary) {
    const Bytes good = GoodSavedGame();
    // The end of every field, with what survives: hall-of-fame entries, seats, table state.
    struct Cut {
        size_t size;
        int entries;
        bool seats;
        bool lastForm;
        bool table;
    };
    std::vector<Cut> cuts = {
        {0, 0, false, false, false}, {1, 0, false, false, false}, {2, 0, false, false, false}};
    for (int e = 1; e <= 6; ++e) {
        cuts.push_back({size_t(2 + 28 * e - 1), e - 1, false, false, false});
        cuts.push_back({size_t(2 + 28 * e), e, false, false, false});
    }
    for (size_t at : {172, 180, 184, 188, 218, 220, 222, 227, 228, 284, 340, 395})
        cuts.push_back({at, 6, false, false, false});
    cuts.push_back({396, 6, true, false, false});
    cuts.push_back({398, 6, true, false, false});
    for (size_t at : {400, 401, 402, 408, 412, 417, 422, 426, 440})
        cuts.push_back({at, 6, true, true, false});
    for (size_t at : {441, 443, 444}) cuts.push_back({at, 6, true, true, true});

    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.size);
        SavedGame g = Decode(Bytes(good.begin(), good.begin() + cut.size));
        ExpectInRange(g);
        EXPECT_EQ(g.hallOfFame.count, cut.entries);
        EXPECT_EQ(std::strcmp(g.seats[0].name, "Name") == 0, cut.seats);
        EXPECT_EQ(g.seats[2].seatState, cut.seats ? SeatPlaying : SeatNotInGame);
        EXPECT_EQ(g.lastFormId, cut.lastForm ? 1000 : 1400);
        EXPECT_EQ(g.gameInProgress, cut.table ? 1 : 0);
        EXPECT_EQ(g.controls.roll, cut.table ? 0 : 1);
        EXPECT_EQ(g.controls.spinning[0], cut.table ? 1 : 0);
    }
}

TEST(DamagedSavedGame, OutOfRangeValueResetsItsPiece) {
    enum Piece { HallOfFamePiece, SeatsPiece, LastFormPiece, TablePiece };
    struct Damage {
        const char* what;
        size_t offset;
        int width;
        uint32_t value;
        Piece piece;
    };
    const Damage damages[] = {
        {"count above 6", 0, 2, 7, HallOfFamePiece},
        {"count huge", 0, 2, 0xFFFF, HallOfFamePiece},
        {"computer flag", 2 + 28 * 3, 1, 2, HallOfFamePiece},
        {"unterminated name", 2 + 8, 1, 'x', HallOfFamePiece},
        {"total above any game", 2 + 10, 2, 9999, HallOfFamePiece},
        {"totals out of order", 2 + 28 * 5 + 10, 2, 299, HallOfFamePiece},
        {"month 13", 2 + 28 + 14, 2, 13, HallOfFamePiece},
        {"day 31 of June", 2 + 28 + 18, 2, 31, HallOfFamePiece},
        {"hour 24", 2 + 28 * 2 + 20, 2, 24, HallOfFamePiece},
        {"milliseconds 1000", 2 + 28 + 26, 2, 1000, HallOfFamePiece},
        {"seat name unterminated", 172, 8, 0x41414141, SeatsPiece},
        {"seat computer flag", 172 + 56 + 8, 1, 7, SeatsPiece},
        {"seat state 3", 172 + 12, 4, 3, SeatsPiece},
        {"seat state negative", 172 + 56 * 3 + 12, 4, 0xFFFFFFFF, SeatsPiece},
        {"score -2", 172 + 16, 2, 0xFFFE, SeatsPiece},
        {"ones score 6", 172 + 16, 2, 6, SeatsPiece},
        {"general score 151", 172 + 16 + 28, 2, 151, SeatsPiece},
        {"rolls left negative", 172 + 48, 2, 0xFFFF, SeatsPiece},
        {"rolls left 30000", 172 + 48, 2, 30000, SeatsPiece},
        {"rolls made negative", 172 + 46, 2, 0x8000, SeatsPiece},
        {"die 0", 172 + 50, 1, 0, SeatsPiece},
        {"die 7", 172 + 56 * 2 + 54, 1, 7, SeatsPiece},
        {"form 1700", 398, 2, 1700, LastFormPiece},
        {"form 1234", 398, 2, 1234, LastFormPiece},
        {"current player 4", 396, 2, 4, TablePiece},
        {"in progress 2", 400, 1, 2, TablePiece},
        {"undo flag", 403, 1, 9, TablePiece},
        {"undo combination 1025", 406, 2, 1025, TablePiece},
        {"undo combination 1009", 406, 2, 1009, TablePiece},
        {"computer step 3", 408, 4, 3, TablePiece},
        {"computer step huge", 408, 4, 0x80000000, TablePiece},
        {"throw flag", 414, 1, 2, TablePiece},
        {"spinning flag", 420, 1, 0xFF, TablePiece},
        {"roll flag", 422, 1, 2, TablePiece},
        {"combination flag", 440, 1, 3, TablePiece},
    };
    const Bytes good = GoodSavedGame();
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        Bytes b = good;
        if (d.width == 1) b[d.offset] = uint8_t(d.value);
        if (d.width == 2) WriteU16(&b[d.offset], uint16_t(d.value));
        if (d.width == 4) WriteU32(&b[d.offset], d.value);
        if (d.width == 8) {
            WriteU32(&b[d.offset], d.value);
            WriteU32(&b[d.offset + 4], d.value);
        }
        SavedGame g = Decode(b);
        ExpectInRange(g);
        bool seatsReset = d.piece == SeatsPiece;
        // The table state belongs to the seats: it goes with them.
        bool tableReset = d.piece == TablePiece || seatsReset;
        EXPECT_EQ(g.hallOfFame.count, d.piece == HallOfFamePiece ? 0 : 6);
        EXPECT_EQ(std::strcmp(g.seats[0].name, "Name") != 0, seatsReset);
        EXPECT_EQ(g.lastFormId, d.piece == LastFormPiece ? 1400 : 1000);
        EXPECT_EQ(g.gameInProgress, tableReset ? 0 : 1);
        EXPECT_EQ(g.computerStep, tableReset ? 0u : 4u);
        EXPECT_EQ(g.controls.roll, tableReset ? 1 : 0);
    }
}

TEST(DamagedSavedGame, OversizedFileReadsItsRecordOnly) {
    Bytes b = GoodSavedGame();
    Bytes big = b;
    big.resize(100000, 0xEE);
    Bytes again(SavedGameSize);
    EncodeSavedGame(Decode(big), again.data());
    EXPECT_EQ(again, b);
}

TEST(DamagedPreferences, ShortOutOfRangeAndOversized) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint16_t volume;
        uint8_t speed;
        uint8_t byte8;
    };
    const Case cases[] = {
        {"empty", {}, 3, 2, 1},
        {"reserved only", {9, 9, 9, 9}, 3, 2, 1},
        {"half a volume", {0, 0, 0, 0, 6}, 3, 2, 1},
        {"volume only", {0, 0, 0, 0, 6, 0}, 6, 2, 1},
        {"up to the speed", {0, 0, 0, 0, 6, 0, 0}, 6, 2, 1},
        {"speed", {0, 0, 0, 0, 6, 0, 0, 8}, 6, 8, 1},
        {"byte 8", {0, 0, 0, 0, 6, 0, 0, 8, 0}, 6, 8, 0},
        {"volume 8", {0, 0, 0, 0, 8, 0, 0, 5, 1}, 3, 5, 1},
        {"volume 0x0100", {0, 0, 0, 0, 0, 1, 0, 5, 1}, 3, 5, 1},
        {"speed 0", {0, 0, 0, 0, 7, 0, 0, 0, 1}, 7, 2, 1},
        {"speed 1", {0, 0, 0, 0, 7, 0, 0, 1, 1}, 7, 2, 1},
        {"speed 9", {0, 0, 0, 0, 0, 0, 0, 9, 1}, 0, 2, 1},
        {"speed 255", {0, 0, 0, 0, 0, 0, 0, 255, 1}, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preferences p;
        DecodePreferences(c.file.data(), c.file.size(), p);
        EXPECT_EQ(p.VolumeLevel, c.volume);
        EXPECT_EQ(p.GameSpeed, c.speed);
        EXPECT_EQ(p.reserved8, c.byte8);
    }
    std::vector<uint8_t> big(5000, 0x04);
    Preferences p;
    DecodePreferences(big.data(), big.size(), p);
    EXPECT_EQ(p.VolumeLevel, 3);  // 0x0404 is out of range
    EXPECT_EQ(p.GameSpeed, 4);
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
