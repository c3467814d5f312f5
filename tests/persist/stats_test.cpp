// The "stats" file: written and read back, and damaged in each of its pieces.
#include "persist/stats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "persist/record_bytes.h"
#include "persist/seats.h"

namespace {

using namespace persist;

// Checks the statistics file format, the repair of damaged files and the live counting into the
// shared Statistics record. Name and Three build a consistent record of three names, which the
// file tests encode, damage and decode again. A damaged identity drops its name, while impossible
// totals are reset and leave the name and its faces in place. The last test counts through the
// global Seats and Statistics, where the name that finished a game last stands first.
persist::NameStatistics Name(const char* name, uint8_t computer, uint32_t games) {
    NameStatistics s{};
    std::strncpy(s.name, name, 7);
    s.computer = computer;
    s.games = games;
    s.best = games ? 300 : 0;
    // One game made the best of 300 and the others 250 each: 7 games give 1800 and 2 give 550. The
    // sum must not exceed games times best, or the decoder would reset the totals.
    s.totalSum = games * 250 + (games ? 50 : 0);
    s.bonusGames = games / 2;
    s.generalGames = games / 3;
    // Only as many recent totals are set as there are games; a total beyond that counts as damage.
    // All of them stay at or below the best of 300.
    for (uint32_t r = 0; r < RecentTotalCount && r < games; ++r) s.recent[r] = uint16_t(250 + r);
    if (games) s.recent[0] = 300;
    // The faces depend on both the games and the index, so a mix-up of names or faces shows: with
    // 2 games, index 5 holds 205.
    for (int f = 0; f < 6; ++f) s.faces[f] = 100 * games + uint32_t(f);
    return s;
}

StatisticsRecord Three() {
    StatisticsRecord r{};
    r.names[0] = Name("Ann", 0, 7);
    r.names[1] = Name("Ann", 1, 2);  // a computer of the same name is another name
    r.names[2] = Name("Bob", 0, 1);
    r.count = 3;
    return r;
}

bool Same(const NameStatistics& a, const NameStatistics& b) {
    // The fields are compared one by one, which leaves reserved bytes out; the reserved bytes are
    // checked in the encoded file instead. All eight name bytes count, including those after the
    // end of the name.
    return std::memcmp(a.name, b.name, 8) == 0 && a.computer == b.computer && a.best == b.best &&
           a.games == b.games && a.totalSum == b.totalSum && a.bonusGames == b.bonusGames &&
           a.generalGames == b.generalGames &&
           std::memcmp(a.recent, b.recent, sizeof a.recent) == 0 &&
           std::memcmp(a.faces, b.faces, sizeof a.faces) == 0;
}

TEST(StatisticsFile, WrittenFieldByFieldAndReadBack) {
    std::vector<uint8_t> bytes = EncodeStatistics(Three());
    // This has to stop the test on failure, because the reads below use fixed offsets into the
    // buffer.
    ASSERT_EQ(bytes.size(), StatisticsHeaderSize + 3 * NameStatisticsSize);
    EXPECT_EQ(ReadU16(bytes.data()), 1);
    EXPECT_EQ(ReadU16(bytes.data() + 2), 3);
    // The header takes 4 bytes and each name 64, so the second name starts at 68.
    const uint8_t* second = bytes.data() + 4 + 64;
    // Both strings are built with a length of 4, so the zero that ends the name is compared too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second), 4), std::string("Ann\0", 4));
    EXPECT_EQ(second[8], 1);
    EXPECT_EQ(ReadU16(second + 10), 300);
    EXPECT_EQ(ReadU32(second + 12), 2u);
    EXPECT_EQ(ReadU32(second + 16), 550u);
    EXPECT_EQ(ReadU16(second + 28), 300);
    // The six face counts start at offset 40 with four bytes each, so the last one is at 60.
    EXPECT_EQ(ReadU32(second + 40 + 4 * 5), 205u);
    // The bonus and General counts, each at its own offset (Ann of 7 games: 3 and 2).
    const uint8_t* first = bytes.data() + 4;
    EXPECT_EQ(ReadU32(first + 20), 3u);
    EXPECT_EQ(ReadU32(first + 24), 2u);
    EXPECT_EQ(ReadU32(second + 20), 1u);
    EXPECT_EQ(ReadU32(second + 24), 0u);
    // The reserved bytes stay zero in every name.
    for (int i = 0; i < 3; ++i) {
        const uint8_t* name = bytes.data() + 4 + 64 * i;
        EXPECT_EQ(name[9], 0) << i;
        EXPECT_EQ(ReadU16(name + 38), 0) << i;
    }

    StatisticsRecord back;
    Repairs repairs;
    DecodeStatistics(bytes.data(), bytes.size(), back, &repairs);
    EXPECT_TRUE(repairs.empty());
    ASSERT_EQ(back.count, 3);
    StatisticsRecord three = Three();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(back.names[i], three.names[i])) << i;
}

// Each case damages the bytes of the three names; what must be left of them.
TEST(StatisticsFile, DamageCostsOnlyItsPiece) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<std::string> kept;  // names left, in order ("*" marks totals reset)
    };
    // Gives the place of a field in the file: at(1, 16), the sum of the second name, is 4 + 64 +
    // 16 = 84.
    auto at = [](int name, size_t offset) { return 4 + 64 * size_t(name) + offset; };
    // The damaged values lie just past what Three() allows. The second name has 2 games and a best
    // of 300, so a sum of 601 is one too many; the first has 7 games, so 8 bonus games cannot be.
    const Case cases[] = {
        {"nothing", [](std::vector<uint8_t>&) {}, {"Ann", "Ann", "Bob"}},
        {"cut inside the header", [](std::vector<uint8_t>& b) { b.resize(3); }, {}},
        {"another version", [](std::vector<uint8_t>& b) { b[0] = 2; }, {}},
        {"cut inside the third name", [](std::vector<uint8_t>& b) { b.resize(4 + 64 * 2 + 30); },
         {"Ann", "Ann"}},
        {"a count above what the file holds", [](std::vector<uint8_t>& b) { b[2] = 200; },
         {"Ann", "Ann", "Bob"}},
        {"a count of 65535", [](std::vector<uint8_t>& b) { b[2] = b[3] = 0xFF; },
         {"Ann", "Ann", "Bob"}},
        // The file holds exactly the names it counts: a smaller count is damage, and
        // the names it leaves out are kept.
        {"a count of one", [](std::vector<uint8_t>& b) { b[2] = 1; }, {"Ann", "Ann", "Bob"}},
        {"a count of zero", [](std::vector<uint8_t>& b) { b[2] = 0; }, {"Ann", "Ann", "Bob"}},
        {"a name without its end",
         [&](std::vector<uint8_t>& b) { std::memset(&b[at(1, 0)], 'x', 8); }, {"Ann", "Bob"}},
        {"a kind of 7", [&](std::vector<uint8_t>& b) { b[at(2, 8)] = 7; }, {"Ann", "Ann"}},
        {"the same name and kind twice", [&](std::vector<uint8_t>& b) { b[at(2, 0)] = 'A', b[at(2, 1)] = 'n', b[at(2, 2)] = 'n', b[at(2, 8)] = 1; },
         {"Ann", "Ann"}},
        {"more bonus games than games",
         [&](std::vector<uint8_t>& b) { WriteU32(&b[at(0, 20)], 8); }, {"Ann*", "Ann", "Bob"}},
        {"more Generals than games", [&](std::vector<uint8_t>& b) { WriteU32(&b[at(2, 24)], 2); },
         {"Ann", "Ann", "Bob*"}},
        {"a best above any sheet's",
         [&](std::vector<uint8_t>& b) { WriteU16(&b[at(1, 10)], 9000); }, {"Ann", "Ann*", "Bob"}},
        {"a sum above games times the best",
         [&](std::vector<uint8_t>& b) { WriteU32(&b[at(1, 16)], 601); }, {"Ann", "Ann*", "Bob"}},
        {"a recent total above the best",
         [&](std::vector<uint8_t>& b) { WriteU16(&b[at(0, 30)], 301); }, {"Ann*", "Ann", "Bob"}},
        {"a recent total without its game",
         [&](std::vector<uint8_t>& b) { WriteU16(&b[at(2, 32)], 5); }, {"Ann", "Ann", "Bob*"}},
        {"bytes after the last name", [](std::vector<uint8_t>& b) { b.push_back(9); },
         {"Ann", "Ann", "Bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from newly encoded bytes, so damage does not add up from one case to
        // the next.
        std::vector<uint8_t> bytes = EncodeStatistics(Three());
        c.damage(bytes);
        StatisticsRecord out;
        Repairs repairs;
        DecodeStatistics(bytes.data(), bytes.size(), out, &repairs);
        std::vector<std::string> kept;
        for (int i = 0; i < out.count; ++i) {
            const NameStatistics& s = out.names[i];
            // All three totals must be zero for the mark. The names in Three() have games, so only
            // a reset can bring this about.
            bool reset = s.games == 0 && s.best == 0 && s.totalSum == 0;
            kept.push_back(std::string(s.name) + (reset ? "*" : ""));
            // Faces are never what is damaged: they stay with their name.
            EXPECT_EQ(s.faces[5], Three().names[std::string(s.name) == "Bob" ? 2 : s.computer].faces[5]);
        }
        // Comparing the lists also checks the order of the names that are left.
        EXPECT_EQ(kept, c.kept);
        // Bytes past the names counted are not damage; everything else is said.
        const std::string what = c.what;
        // The two silent cases are recognised by their text, so a change to either label must be
        // made here as well.
        EXPECT_EQ(repairs.empty(), what == "nothing" || what == "bytes after the last name");
    }
    // A missing file is no names, and nothing to say.
    StatisticsRecord out;
    Repairs repairs;
    DecodeStatistics(nullptr, 0, out, &repairs);
    EXPECT_EQ(out.count, 0);
    EXPECT_TRUE(repairs.empty());
}

TEST(StatisticsFile, SeatsCountIntoTheirNamesMostRecentFirst) {
    // Counting works on the global record and seats, so both are copied first and put back at the
    // end for the tests that follow.
    StatisticsRecord kept = Statistics;
    PlayerRecord seats[SeatCount];
    std::memcpy(seats, Seats, sizeof seats);
    // The counts and positions expected below hold only when the list starts empty.
    ClearStatistics();
    SetSeatName(0, "Ann");
    SetSeatComputer(0, false);
    SetSeatName(1, "Ann");
    SetSeatComputer(1, true);
    // A face is counted at its number less one: this 6 goes to faces[5], and the computer's 2 goes
    // to faces[1].
    CountLanding(0, 6);
    CountLanding(0, 7);  // no face: not counted
    CountLanding(1, 2);
    // The totals run from 200 to 206, so they average 203 and the best is 206. The bonus falls on
    // games 0, 2, 4 and 6, and the General on game 3 alone.
    for (int g = 0; g < 7; ++g) CountFinishedGame(0, int16_t(200 + g), g % 2 == 0, g == 3);
    ASSERT_EQ(Statistics.count, 2);
    // This refers to a slot in the list, not to a name. The loop further down puts other names
    // into the slot, so the checks on Ann must come before it.
    const NameStatistics& ann = Statistics.names[0];
    EXPECT_EQ(ann.computer, 0);
    EXPECT_EQ(ann.games, 7u);
    EXPECT_EQ(ann.best, 206);
    EXPECT_EQ(ann.totalSum, 7u * 203u);
    EXPECT_EQ(ann.bonusGames, 4u);
    EXPECT_EQ(ann.generalGames, 1u);
    // The newest total comes first and only five are compared; 200 and 201, the oldest, are not
    // among them.
    EXPECT_EQ(std::vector<uint16_t>(ann.recent, ann.recent + 5),
              (std::vector<uint16_t>{206, 205, 204, 203, 202}));
    EXPECT_EQ(ann.faces[5], 1u);
    EXPECT_EQ(Statistics.names[1].computer, 1);
    EXPECT_EQ(Statistics.names[1].faces[1], 1u);
    // A full list forgets the name seen least recently.
    for (int n = 0; n < StatisticsCapacity; ++n) {
        // One seat plays under a new name each time. The name must be set before the game is
        // counted, since the game goes to the name the seat has at that moment.
        SetSeatName(2, ("N" + std::to_string(n)).c_str());
        CountFinishedGame(2, 100, false, false);
    }
    EXPECT_EQ(Statistics.count, StatisticsCapacity);
    EXPECT_STREQ(Statistics.names[0].name, ("N" + std::to_string(StatisticsCapacity - 1)).c_str());
    // As many new names came in as the list can hold, so both the human and the computer Ann must
    // be gone.
    for (int i = 0; i < Statistics.count; ++i) EXPECT_STRNE(Statistics.names[i].name, "Ann");
    Statistics = kept;
    std::memcpy(Seats, seats, sizeof seats);
}

}  // namespace
