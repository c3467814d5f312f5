// The best strategy: its rules against the game's, hand-worked late positions, the table
// file's checks and the coach's view of a sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/coach.h"
#include "game/combinations.h"
#include "game/strategy.h"
#include "game/strategy_table.h"
#include "support/program_run.h"

namespace {

using namespace game::strategy;

// Positions with one box open never look further: the next sheet is full.
class NoFuture : public FutureValues {
public:
    float Value(uint16_t, int, int) const override {
        ADD_FAILURE() << "a full sheet's value was asked for";
        return 0;
    }
};

uint16_t OnlyOpen(int box) {
    return static_cast<uint16_t>(AllFilled & ~(1u << box));
}

std::string TablePath() {
    return std::string(QUILLOMAR_DATA_DIR) + "/" + TableFileName;
}

TEST(Strategy, ScoresEveryThrowAsTheGameDoes) {
    for (int code = 0; code < 7776; ++code) {
        int16_t dice[5];
        for (int i = 0, c = code; i < 5; ++i, c /= 6) dice[i] = static_cast<int16_t>(c % 6 + 1);
        game::ThrowFacts scratch;
        const game::ThrowFacts& facts = game::FactsOfThrow(dice, scratch);
        for (int first = 0; first < 2; ++first)
            for (int b = 0; b < BoxCount; ++b)
                ASSERT_EQ(BoxPoints(b, ThrowIndex(dice), first), facts.score[first][b])
                    << "box " << b << " first " << first << " dice " << dice[0] << dice[1] << dice[2] << dice[3]
                    << dice[4];
    }
}

TEST(Strategy, CountsTheReachablePositions) {
    EXPECT_EQ(Layout::Get().SlotCount(), 24333376u);
    // Ones and Twos filled: sums of 0..5 ones and 0..10 twos in steps of two.
    uint64_t sums = ReachableUpperSums(0x3);
    EXPECT_TRUE(sums >> 15 & 1u);   // 5 + 10
    EXPECT_FALSE(sums >> 16 & 1u);  // more than the two boxes can hold
    EXPECT_FALSE(Layout::Get().Reachable(0, 0, 4));   // a new sheet's turn has 3 rolls
    EXPECT_TRUE(Layout::Get().Reachable(0x7FFE, 0, 31));
    EXPECT_FALSE(Layout::Get().Reachable(0x7FFE, 0, 32));
}

// Late positions a person can work out on paper.
struct LateCase {
    const char* what;
    int box;          // the only open box
    int upper;        // upper sum of the sheet (capped)
    int16_t dice[5];
    int made, left;
    bool enter;       // the best move
    int enterBox;
    uint8_t flags[5];
    double value;     // points still to come
};

TEST(Strategy, PlaysLatePositionsAsWorkedOnPaper) {
    const LateCase cases[] = {
        // Three sixes give 18 and the upper sum 63: the bonus comes with them.
        {"the bonus", 5, 45, {6, 6, 6, 1, 2}, 3, 0, true, 5, {}, 18 + 50},
        // Chance with one roll: keep 4 and 5, throw three dice worth 3.5 each.
        {"chance, one roll", 13, 0, {1, 2, 3, 4, 5}, 2, 1, false, 0, {1, 1, 1, 0, 0}, 9 + 3 * 3.5},
        {"chance, no roll", 13, 0, {1, 2, 3, 4, 5}, 2, 0, true, 13, {}, 15},
        // General of sixes after the first roll: 100 with chance 1/6, or 11/36 in two rolls.
        {"general, one roll", 14, 0, {6, 6, 6, 6, 2}, 2, 1, false, 0, {0, 0, 0, 0, 1}, 100.0 / 6},
        {"general, two rolls", 14, 0, {6, 6, 6, 6, 2}, 1, 2, false, 0, {0, 0, 0, 0, 1}, 100.0 * 11 / 36},
        // The first roll's scores only on the first roll.
        {"general, first roll", 14, 0, {4, 4, 4, 4, 4}, 1, 2, true, 14, {}, 150},
        {"general, later roll", 14, 0, {4, 4, 4, 4, 4}, 2, 1, true, 14, {}, 80},
        {"large straight, first roll", 11, 0, {1, 2, 3, 4, 5}, 1, 2, true, 11, {}, 45},
        {"large straight, later roll", 11, 0, {5, 2, 3, 4, 1}, 3, 0, true, 11, {}, 40},
    };
    NoFuture none;
    auto s = std::make_unique<TurnSolution>();
    for (const LateCase& c : cases) {
        SCOPED_TRACE(c.what);
        SolveTurn(OnlyOpen(c.box), c.upper, c.made + c.left, none, *s);
        Move m = BestMove(*s, c.dice, c.made, c.left);
        EXPECT_EQ(m.enter, c.enter);
        if (c.enter) {
            EXPECT_EQ(m.box, c.enterBox);
        } else {
            for (int i = 0; i < 5; ++i) EXPECT_EQ(m.flags[i], c.flags[i]) << "die " << i;
        }
        EXPECT_NEAR(m.value, c.value, 1e-3);
    }
}

// Rolls carried over keep their worth however many there are.
TEST(Strategy, EveryRollCarriedOverCounts) {
    NoFuture none;
    auto s = std::make_unique<TurnSolution>();
    float last = 0;
    for (int r = RollsPerTurn; r <= MaxRollsInHand(14); ++r) {
        SolveTurn(OnlyOpen(14), 0, r, none, *s);
        EXPECT_GT(s->start, last) << r << " rolls in hand";
        last = s->start;
    }
}

// The game's own solve of a turn from the file agrees with the file and with the best
// play's expected total of a new sheet.
TEST(Strategy, TurnFromTheTableGivesTheExpectedTotal) {
    game::ForgetStrategyTable();
    ASSERT_TRUE(game::StrategyAvailable());
    int16_t fresh[15];
    for (int16_t& v : fresh) v = -1;
    game::TurnCoach coach;
    ASSERT_TRUE(coach.Prepare(fresh, 3));
    EXPECT_NEAR(coach.StartTotal(), 380.896, 0.02);
    // 1 3 4 5 6 on the first roll of a new sheet: the small straight now, two rolls saved.
    const int16_t dice[5] = {1, 3, 4, 5, 6};
    Move m = coach.Best(dice, 1, 2);
    EXPECT_TRUE(m.enter);
    EXPECT_EQ(m.box, game::SmallStraight - game::FirstCombination);
    // Throwing the 1 as the classic player does is expected to end lower.
    const uint8_t throwOne[5] = {1, 0, 0, 0, 0};
    EXPECT_LT(coach.ThrowTotal(dice, throwOne, 2), coach.EnterTotal(m.box, dice, 1, 2));
}

TEST(Strategy, RefusesSheetsTheGameCannotMake) {
    int16_t scores[15];
    for (int16_t& v : scores) v = -1;
    game::SheetPosition p;
    std::string why;
    scores[2] = 7;  // Threes
    EXPECT_FALSE(game::PositionOfSheet(scores, p, &why));
    EXPECT_NE(why.find("1012"), std::string::npos) << why;
    scores[2] = 18;  // six threes
    EXPECT_FALSE(game::PositionOfSheet(scores, p, &why));
    scores[2] = 15;
    scores[13] = 20;
    ASSERT_TRUE(game::PositionOfSheet(scores, p, &why));
    EXPECT_EQ(p.filled, (1u << 2) | (1u << 13));
    EXPECT_EQ(p.upper, 15);
    EXPECT_EQ(p.points, 35);

    game::TurnCoach coach;
    EXPECT_FALSE(coach.Prepare(scores, 8));  // two boxes filled: at most 7 rolls
    EXPECT_FALSE(coach.Prepare(scores, 2));  // every turn has at least 3
    EXPECT_TRUE(coach.Prepare(scores, 7));
    for (int16_t& v : scores) v = 0;
    EXPECT_FALSE(coach.Prepare(scores, 3));  // nothing open
}

// A table file that is missing, short, damaged or of another kind is refused.
TEST(StrategyTable, RefusesDamagedFiles) {
    std::string dir = std::string(QUILLOMAR_TEST_OUTPUT) + "/strategy-table";
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::string good = ReadFileBytes(TablePath());
    ASSERT_EQ(good.size(), TableHeaderSize + 2 * Layout::Get().SlotCount());

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::string flipped = good;
    flipped[TableHeaderSize + 1000] ^= 1;
    std::string otherMagic = good;
    otherMagic[0] = 'X';
    const Case cases[] = {
        {"short", good.substr(0, good.size() - 2), "bytes, expected"},
        {"flipped", flipped, "checksum"},
        {"magic", otherMagic, "not a strategy table"},
        {"empty", "", "bytes, expected"},
    };
    MappedTable table;
    std::string problem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_FALSE(table.Open(path, problem));
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        EXPECT_FALSE(table.IsOpen());
    }
    EXPECT_FALSE(table.Open(dir + "/missing", problem));
    EXPECT_FALSE(table.Open(dir, problem));  // a folder
    EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
    EXPECT_TRUE(table.Open(TablePath(), problem)) << problem;
    EXPECT_NEAR(table.Value(0, 0, 3), 380.9, 0.051);
}

}  // namespace
