// The matcher, the score rules, the sheet totals and the computer's choices on fixed dice.
#include "game/combinations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "game/analysis.h"
#include "game/computer.h"
#include "persist/seats.h"

namespace {

using namespace game;

// The dice on the table for the whole program run. The game functions under test are not given
// dice as arguments; they get them through FixedDice, so a test sets this array before it calls
// them.
std::array<int16_t, 5> dice;

void FixedDice(int16_t out[5]) {
    std::copy(dice.begin(), dice.end(), out);
}

// Puts the fixed dice in place for one test and hands back nullptr afterwards, so that FixedDice
// does not stay installed for tests that run later in the same process. A fixture that overrides
// SetUp or TearDown has to call these too.
class OnDice : public ::testing::Test {
protected:
    void SetUp() override { SetDiceSource(FixedDice); }
    void TearDown() override { SetDiceSource(nullptr); }
    void Roll(std::array<int16_t, 5> d) { dice = d; }
};

// One row of the score table: the dice, the number of rolls made, the row of the sheet, and what
// is expected of it. Score and available are separate because a row can score without lighting up:
// 4 4 1 2 3 is worth 8 in Fours, yet Fours is not available.
struct ScoreCase {
    std::array<int16_t, 5> dice;
    int16_t rolls;
    int16_t id;
    int16_t score;
    bool available;
};

class ScoreTable : public OnDice, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreTable, ScoreAndHighlight) {
    const ScoreCase& c = GetParam();
    Roll(c.dice);
    // The roll count goes to the score alone. The same dice are worth less after the first roll,
    // but whether the row lights up does not depend on it.
    EXPECT_EQ(CombinationScore(c.id, c.rolls), c.score);
    EXPECT_EQ(CombinationAvailable(c.id), c.available);
}

// The first roll earns more: 30 against 25 for a full house, 35 against 30 and 45 against 40 for
// the straights. Pairs count just their own dice, three of a kind counts all five: 6 6 6 1 1 gives
// 14 for two pairs but 20 for three of a kind. After the first roll the expected General scores
// fit 40 plus ten times the face: 70 for threes, 100 for sixes, 50 for ones.
INSTANTIATE_TEST_SUITE_P(
    Dice, ScoreTable,
    ::testing::Values(
        // Five equal dice fill every grouping mask, whatever the marker.
        ScoreCase{{3, 3, 3, 3, 3}, 1, FullHouse, 30, true},
        ScoreCase{{3, 3, 3, 3, 3}, 2, FullHouse, 25, true},
        ScoreCase{{3, 3, 3, 3, 3}, 1, TwoPairs, 12, true},
        ScoreCase{{3, 3, 3, 3, 3}, 1, Pair, 6, true},
        ScoreCase{{3, 3, 3, 3, 3}, 1, ThreeOfAKind, 15, true},
        ScoreCase{{3, 3, 3, 3, 3}, 1, FourOfAKind, 15, true},
        ScoreCase{{3, 3, 3, 3, 3}, 1, General, 150, true},
        ScoreCase{{3, 3, 3, 3, 3}, 2, General, 70, true},
        ScoreCase{{1, 1, 1, 1, 1}, 3, General, 50, true},
        ScoreCase{{6, 6, 6, 6, 6}, 2, General, 100, true},
        ScoreCase{{6, 6, 6, 6, 5}, 1, General, 0, false},
        // The highest pair; two pairs of different faces.
        ScoreCase{{2, 2, 5, 5, 1}, 1, Pair, 10, true},
        ScoreCase{{2, 2, 5, 5, 1}, 1, TwoPairs, 14, true},
        ScoreCase{{2, 2, 5, 5, 1}, 1, FullHouse, 0, false},
        ScoreCase{{6, 6, 6, 1, 1}, 1, TwoPairs, 14, true},
        ScoreCase{{6, 6, 6, 1, 1}, 2, FullHouse, 25, true},
        ScoreCase{{6, 6, 6, 1, 1}, 1, ThreeOfAKind, 20, true},
        ScoreCase{{6, 6, 6, 1, 1}, 1, FourOfAKind, 0, false},
        ScoreCase{{1, 2, 3, 4, 6}, 1, Pair, 0, false},
        ScoreCase{{1, 2, 3, 4, 6}, 1, SmallStraight, 35, true},
        ScoreCase{{1, 2, 3, 4, 6}, 2, SmallStraight, 30, true},
        ScoreCase{{1, 2, 3, 4, 6}, 1, LargeStraight, 0, false},
        ScoreCase{{6, 3, 5, 4, 3}, 1, SmallStraight, 35, true},
        ScoreCase{{2, 3, 4, 5, 6}, 2, LargeStraight, 40, true},
        ScoreCase{{2, 3, 4, 5, 6}, 2, SmallStraight, 30, true},
        ScoreCase{{5, 4, 3, 2, 1}, 1, LargeStraight, 45, true},
        ScoreCase{{1, 2, 4, 5, 6}, 1, SmallStraight, 0, false},
        // Upper faces score what they have but light up only from three dice on.
        ScoreCase{{4, 4, 1, 2, 3}, 1, Fours, 8, false},
        ScoreCase{{4, 4, 4, 2, 3}, 1, Fours, 12, true},
        ScoreCase{{1, 2, 3, 5, 6}, 1, Fours, 0, false},
        ScoreCase{{6, 6, 6, 6, 6}, 1, Sixes, 30, true},
        ScoreCase{{1, 2, 3, 5, 6}, 1, Chance, 17, true}),
    // "dice33333_roll1_combination1022": ctest -R can pick one.
    [](const ::testing::TestParamInfo<ScoreCase>& info) {
        // GoogleTest accepts letters, digits and underscores in these names and wants them unique,
        // so two cases may not share dice, roll count and row.
        std::string name = "dice";
        for (int16_t d : info.param.dice) name += std::to_string(d);
        return name + "_roll" + std::to_string(info.param.rolls) + "_combination" +
               std::to_string(info.param.id);
    });

// A mask entry from 1 to 6 asks for that face, equal negative markers ask for a group of equal
// dice of some face, and 0 asks for nothing. The result is a copy of the values with the matched
// dice overwritten by Consumed. For the mask -9 -9 0 0 0 on 2 2 5 5 1 the higher pair is taken:
// two matched, leaving 2 2 X X 1.
TEST_F(OnDice, MaskMatchMarksExactlyWhatItCounts) {
    struct Case {
        std::array<int16_t, 5> mask;
        std::array<int16_t, 5> values;
        int16_t matched;
        std::array<int16_t, 5> result;
    };
    const int16_t X = Consumed;
    const Case cases[] = {
        {{2, 3, 4, 5, 6}, {1, 3, 4, 5, 6}, 4, {1, X, X, X, X}},
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 6}, 4, {X, X, X, X, 6}},
        {{6, 6, 6, 0, 0}, {6, 1, 6, 2, 3}, 2, {X, 1, X, 2, 3}},
        {{-9, -9, 0, 0, 0}, {2, 2, 5, 5, 1}, 2, {2, 2, X, X, 1}},
        {{-9, -9, -8, -8, -8}, {4, 4, 4, 4, 4}, 5, {X, X, X, X, X}},
        // The larger group is served first, whatever its marker.
        {{-8, -8, -9, -9, -9}, {2, 2, 2, 6, 6}, 5, {X, X, X, X, X}},
        {{-9, -9, -9, -9, -9}, {1, 3, 4, 5, 6}, 1, {1, 3, 4, 5, X}},
        // Out-of-range entries are ignored like empty ones.
        {{7, -10, 0, 12, -9}, {5, 5, 1, 2, 3}, 1, {X, 5, 1, 2, 3}},
        {{5, 5, 6, 6, 6}, {5, 6, 6, 6, 1}, 4, {X, X, X, X, 1}},
    };
    for (const Case& c : cases) {
        std::array<int16_t, 5> result{};
        EXPECT_EQ(MaskMatch(c.mask.data(), 5, c.values.data(), result.data(), 5), c.matched);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::count(result.begin(), result.end(), X), c.matched);
        // A null result is allowed and gives the same count, for callers that need no marks.
        EXPECT_EQ(MaskMatch(c.mask.data(), 5, c.values.data(), nullptr, 5), c.matched);
    }
}

// Sizes of zero or below match nothing, with or without a result array. In the third call the mask
// has five entries for three values, and still just the two dice asked for are matched.
TEST_F(OnDice, MaskMatchSurvivesBadSizes) {
    int16_t mask[5] = {-9, -9, 0, 0, 0};
    int16_t values[3] = {2, 2, 2};
    int16_t result[3] = {};
    EXPECT_EQ(MaskMatch(mask, 0, values, result, 3), 0);
    EXPECT_EQ(MaskMatch(mask, 5, values, nullptr, 0), 0);
    EXPECT_EQ(MaskMatch(mask, 5, values, result, 3), 2);  // mask longer than the values
    EXPECT_EQ(MaskMatch(mask, -3, values, nullptr, -1), 0);
}

// FillMask sets exactly the first `count` entries; a count of zero or below sets none,
// and no mask is left alone.
TEST(Combinations, FillMaskFillsExactlyItsCount) {
    struct Case {
        int16_t count;
        std::array<int16_t, 6> after;
    };
    const Case cases[] = {
        {4, {-9, -9, -9, -9, 7, 7}},
        {6, {-9, -9, -9, -9, -9, -9}},
        {1, {-9, 7, 7, 7, 7, 7}},
        {0, {7, 7, 7, 7, 7, 7}},
        {-3, {7, 7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        std::array<int16_t, 6> mask;
        // The sevens are a background that FillMask is not asked to write, so an entry set beyond
        // the count shows up as a changed seven.
        mask.fill(7);
        FillMask(mask.data(), c.count, -9);
        EXPECT_EQ(mask, c.after) << "count " << c.count;
    }
    FillMask(nullptr, 5, 1);
}

// A face's count matters only up to the number needed, and among equals the higher face wins. In 1
// 1 1 6 6 with two needed both faces are filled, so 6 is chosen; with three needed only the ones
// are filled, so 1 is chosen. Values outside 1 to 6 count for no face, so five times -10 is a tie
// of zeros and gives 6.
TEST(Combinations, MostFrequentValuePrefersFilledThenHigher) {
    struct Case {
        std::array<int16_t, 5> values;
        int16_t needed;
        int16_t face;
    };
    const Case cases[] = {
        {{2, 2, 5, 5, 1}, 2, 5},           {{6, 6, 6, 1, 1}, 2, 6}, {{6, 6, 6, 1, 1}, 3, 6},
        {{1, 1, 1, 6, 6}, 2, 6},           {{1, 1, 1, 6, 6}, 3, 1}, {{1, 2, 3, 4, 5}, 5, 5},
        {{-10, -10, -10, -10, -10}, 2, 6}, {{3, 3, 2, 2, 4}, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MostFrequentValue(1, 6, c.values.data(), 5, c.needed), c.face)
            << "needed " << c.needed;
    }
}

// qsort calls the comparator with untyped pointers. The input has a duplicate, a zero and negative
// numbers, so equal elements and signs are covered too.
TEST(Combinations, CompareDescendingSortsLargestFirst) {
    int16_t v[6] = {3, -1, 250, 0, 3, -5};
    std::qsort(v, 6, sizeof v[0], CompareDescending);
    EXPECT_EQ((std::array<int16_t, 6>{v[0], v[1], v[2], v[3], v[4], v[5]}),
              (std::array<int16_t, 6>{250, 3, 3, 0, -1, -5}));
}

// The balance compares the filled rows with three dice of each face. With Sixes open, 5 + 10 + 15
// + 20 + 25 = 75 against 3 x 15 = 45 gives 30, but no bonus until all six rows are filled. A
// complete 63 balances at 0 and earns 50, while 62 gives -1 and nothing.
TEST(Combinations, UpperBonusLimits) {
    struct Case {
        std::array<int16_t, 6> upper;
        bool complete;
        int16_t sum, balance, bonus;
    };
    const Case cases[] = {
        {{3, 6, 9, 12, 15, 18}, true, 63, 0, 50},    {{2, 6, 9, 12, 15, 18}, true, 62, -1, 0},
        {{5, 10, 15, 20, 25, -1}, false, 75, 30, 0}, {{-1, -1, -1, -1, -1, -1}, false, 0, 0, 0},
        {{0, 0, 0, 0, 0, 0}, true, 0, -63, 0},       {{5, 10, 15, 20, 25, 30}, true, 105, 42, 50},
    };
    for (const Case& c : cases) {
        int16_t scores[15];
        std::fill(std::begin(scores), std::end(scores), -1);
        std::copy(c.upper.begin(), c.upper.end(), scores);
        scores[13] = 20;  // a lower score counts in the total only
        UpperTotalsData t = UpperTotalsOf(scores);
        EXPECT_EQ(t.complete, c.complete);
        EXPECT_EQ(t.sum, c.sum);
        EXPECT_EQ(t.balance, c.balance);
        EXPECT_EQ(t.bonus, c.bonus);
        // The other lower rows still hold -1 here, so a sum of exactly 20 shows that open rows are
        // skipped and not added as minus one.
        EXPECT_EQ(LowerSumOf(scores), 20);
        EXPECT_EQ(PlayerTotalOf(scores), c.sum + c.bonus + 20);
    }
}

// The computer reads its sheet from the global seats, so this fixture plays on seat 1. It saves
// that record before each test and restores it afterwards, or the sheet of one test would leak
// into the next.
class Computer : public OnDice {
protected:
    void SetUp() override {
        OnDice::SetUp();
        kept = persist::Seats[1];
        Open(persist::Seats[1]);
    }
    void TearDown() override {
        persist::Seats[1] = kept;
        OnDice::TearDown();
    }
    static void Open(persist::PlayerRecord& p) { std::fill(p.scores, p.scores + 15, -1); }
    // Fills the sheet with zeros, which count as entered scores, and then opens the listed rows
    // with -1. A row's index is its id minus FirstCombination, so Ones is at 0 and General at 14.
    static void OnlyOpen(std::initializer_list<int16_t> ids) {
        std::fill(persist::Seats[1].scores, persist::Seats[1].scores + 15, 0);
        for (int16_t id : ids) persist::Seats[1].scores[id - FirstCombination] = -1;
    }
    persist::PlayerRecord kept;
};

// The computer's choices on fixed dice and sheets. ask: ChooseNow / ChooseLast ask
// ChooseCombination (with rolls left, with none); 0 and more ask ComputerDecision with
// that many rolls left, which throws the dice marked in `thrown` or enters `entered`.
constexpr int ChooseNow = -1;
constexpr int ChooseLast = -2;
// Marks a fresh sheet in a case's list of open rows. It cannot be mistaken for a row id, and it
// keeps a fresh sheet apart from the empty list, which means that nothing is open.
constexpr int16_t AllOpen = -1;

// The order of the ids in open has no effect, since they only become -1 entries on the sheet. The
// thrown flags are compared only when ComputerDecision is asked and throws; a 1 marks a die to
// throw, so {1, 0, 0, 0, 0} keeps the last four.
struct ComputerCase {
    const char* what;
    std::array<int16_t, 5> dice;
    std::vector<int16_t> open;  // the open rows ({AllOpen}: a fresh sheet)
    int ask;
    int16_t entered;  // 0: nothing entered (a throw, or no choice)
    std::array<uint8_t, 5> thrown = {};
};

TEST_F(Computer, ChoosesByTheRows) {
    const std::vector<int16_t> all = {AllOpen};
    // The same dice can give different answers by the rolls left: 2 2 3 4 6 on a fresh sheet is
    // thrown again with one roll left, but enters Pair with none. The limit grows with the open
    // rows, 2 for five and 6 for fifteen. The last-chance cases fix an order of preference:
    // Chance, then Pair, then Ones, then General.
    const ComputerCase cases[] = {
        // It aims at the row missing the fewest dice.
        {"aims, nothing complete", {1, 3, 4, 5, 6}, all, ChooseNow, 0},
        {"aims at the large straight", {1, 3, 4, 5, 6}, all, 2, 0, {1, 0, 0, 0, 0}},
        // A loose pair far down the open rows is refused; Twos (one die short) comes
        // before the large straight in the rows: both twos are kept.
        {"refuses a loose pair", {2, 2, 3, 4, 6}, all, ChooseNow, 0},
        {"keeps the twos", {2, 2, 3, 4, 6}, all, 1, 0, {0, 0, 1, 1, 1}},
        {"without rolls left a complete pair counts", {2, 2, 3, 4, 6}, all, 0, Pair},
        // The forty per cent limit on how far down the open rows it takes a row.
        {"limit 1, Pair the first open row", {2, 2, 3, 5, 1}, {Pair, Chance}, ChooseNow, Pair},
        {"TwoPairs is open before it", {2, 2, 3, 5, 1}, {TwoPairs, Pair, Chance}, ChooseNow, 0},
        {"15 open: limit 6, the pair the 14th", {6, 6, 2, 3, 1}, all, ChooseNow, 0},
        {"limit 2: Sixes, TwoPairs first", {6, 6, 2, 3, 1}, {Pair, TwoPairs, Chance, Sixes, Fives},
         ChooseNow, 0},
        {"Pair the 4th open row, limit 2", {6, 6, 2, 3, 1}, {Pair, Chance, Sixes, Fives, Ones},
         ChooseNow, 0},
        {"Sixes complete and safe: taken at once", {6, 6, 6, 3, 1},
         {Pair, Chance, Sixes, Fives, Ones}, ChooseNow, Sixes},
        {"General alone", {4, 4, 4, 4, 4}, {General}, ChooseNow, General},
        // The last chance walks back from Chance.
        {"last chance: Chance", {1, 2, 4, 5, 6}, {Pair, Chance, Ones, General}, ChooseLast, Chance},
        {"last chance: Pair", {1, 2, 4, 5, 6}, {Ones, General, Pair}, ChooseLast, Pair},
        {"last chance: Ones", {1, 2, 4, 5, 6}, {Ones, General}, ChooseLast, Ones},
        {"last chance: General", {1, 2, 4, 5, 6}, {General}, ChooseLast, General},
        {"last chance: nothing open", {1, 2, 4, 5, 6}, {}, ChooseLast, 0},
    };
    for (const ComputerCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.open == all) {
            Open(persist::Seats[1]);
        } else {
            std::fill(persist::Seats[1].scores, persist::Seats[1].scores + 15, 0);
            for (int16_t id : c.open) persist::Seats[1].scores[id - FirstCombination] = -1;
        }
        Roll(c.dice);
        if (c.ask == ChooseNow || c.ask == ChooseLast) {
            // With rolls left, 0 says that no row is worth taking yet; on the last chance it says
            // that no row is open.
            EXPECT_EQ(ChooseCombination(1, c.ask == ChooseLast), c.entered);
            continue;
        }
        const ComputerDecisionData d = ComputerDecision(1, int16_t(c.ask));
        // An expected row of 0 means a throw here, so a single field tells both which outcome is
        // due and, otherwise, which row.
        EXPECT_EQ(d.throwAgain, c.entered == 0);
        if (d.throwAgain) {
            EXPECT_EQ((std::array<uint8_t, 5>{d.flags[0], d.flags[1], d.flags[2], d.flags[3],
                                              d.flags[4]}),
                      c.thrown);
        } else {
            EXPECT_EQ(d.combination, c.entered);
        }
    }
}

TEST_F(Computer, NeverThrowsZeroDice) {
    // Every dice combination against a few sheets: a throw always has a die set.
    const std::initializer_list<int16_t> sheets[] = {
        {Ones, Twos, Threes, Fours, Fives, Sixes, Pair, TwoPairs, ThreeOfAKind, FourOfAKind,
         SmallStraight, LargeStraight, FullHouse, Chance, General},
        {General, Pair},
        {LargeStraight},
        {Chance, FullHouse, Sixes},
    };
    for (const auto& sheet : sheets) {
        OnlyOpen(sheet);
        for (int code = 0; code < 6 * 6 * 6 * 6 * 6; ++code) {
            int c = code;
            // The code is read as five digits in base 6, lowest first, so the 7776 codes give each
            // ordered throw once. Code 7, for example, has the digits 1 1 0 0 0 and becomes the
            // dice 2 2 1 1 1.
            for (int i = 0; i < 5; ++i, c /= 6) dice[i] = static_cast<int16_t>(c % 6 + 1);
            ComputerDecisionData d = ComputerDecision(1, 3);
            if (d.throwAgain) {
                ASSERT_GT(std::count(d.flags, d.flags + 5, 1), 0) << code;
            } else {
                // Row 0 means no choice, and subtracting FirstCombination from it would index
                // before the sheet, so this must hold before the next check. That one then shows
                // that the chosen row was open.
                ASSERT_NE(d.combination, 0);
                ASSERT_EQ(persist::Seats[1].scores[d.combination - FirstCombination], -1);
            }
        }
    }
}

// Checks the whole answer text, and with it that the parts agree. In the third line the upper rows
// add up to 63, so U shows the bonus of 50, and T is 63 + 50 + 10 = 123 with the Pair already
// entered. S and A still rate filled rows: Sixes shows 30 and is lit.
TEST(Analyse, AnswerLine) {
    std::string out, error;
    ASSERT_EQ(
        AnalyseLine("1 3 4 5 6 1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n", out, error),
        AnalyseResult::Done);
    EXPECT_EQ(out,
              "S:1,0,3,4,5,6,0,0,0,0,35,0,0,19,0 A:000000000010010 U:0,0,0,0 T:0 C:0 L:1023 "
              "M:10000,11110,11111,11110,- D:T10000");
    ASSERT_EQ(AnalyseLine("2 2 3 4 6 1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1", out, error),
              AnalyseResult::Done);
    EXPECT_EQ(out,
              "S:0,4,3,4,0,6,4,0,0,0,0,0,0,17,0 A:000000100000010 U:0,0,0,0 T:0 C:0 L:1016 "
              "M:00111,11110,00111,11110,- D:T00111");
    ASSERT_EQ(AnalyseLine("6 6 6 6 6 2 0 3 6 9 12 15 18 10 -1 -1 -1 -1 -1 -1 -1 -1", out, error),
              AnalyseResult::Done);
    // The first 58 characters are exactly the S and A parts; U, T and C are looked for separately
    // below.
    EXPECT_EQ(out.substr(0, 58), "S:0,0,0,0,0,30,12,24,30,30,0,0,25,30,100 A:000001111100111");
    EXPECT_NE(out.find(" U:1,63,0,50 T:123 C:1024 "), std::string::npos) << out;
    // Without rolls left and nothing complete it enters the last-chance choice.
    ASSERT_EQ(AnalyseLine("1 2 4 5 6 3 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1", out, error),
              AnalyseResult::Done);
    EXPECT_NE(out.find(" D:E1023"), std::string::npos) << out;
}

// Numbers are checked from left to right as they are read, and the first fault is the one
// reported. So "1 2 3 4 5 -1 0" complains about the rolls made, although it is also too short; the
// count is judged only when the values before it were good.
TEST(Analyse, BadLinesSayWhy) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"1 2 3", "3 numbers, expected 22"},
        {"1 2 3 4 5 1 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 9", "more than 22 numbers"},
        {"1 2 3 4 7 1 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1", "die 5 is 7, expected 1..6"},
        {"1 2 x 4 5", "not a whole number: \"x\""},
        {"1 2 3 4 5 1 0 -2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1",
         "score 1010 is -2, expected -1..150"},
        {"1 2 3 4 5 -1 0", "rolls made is -1, expected 0..32767"},
        {"1 2 3 4 5 1 99999999999999999999", "rolls left is out of range"},
        {"1 2 3.5", "not a whole number: \"3.5\""},
    };
    for (const Case& c : cases) {
        std::string out, error;
        EXPECT_EQ(AnalyseLine(c.line, out, error), AnalyseResult::Bad) << c.line;
        EXPECT_EQ(error, c.error);
    }
    std::string out, error;
    // A line of nothing but white space has its own result, so a caller can pass over it without
    // reporting an error.
    EXPECT_EQ(AnalyseLine("  \t\n", out, error), AnalyseResult::Blank);
}

}  // namespace

namespace {

// Lines close to valid ones, changed at random: every answer keeps its shape.
TEST(Analyse, MutatedLinesNeverBreakTheReader) {
    // The fixed seed makes the run repeatable. The engine's sequence is set by the C++ standard,
    // and it is used with plain remainders instead of library distributions, whose results may
    // differ between implementations.
    std::mt19937 random(3);
    const std::string base = "2 2 3 4 6 1 2 -1 -1 0 12 -1 -1 10 -1 -1 -1 35 -1 -1 -1 -1";
    const std::string alphabet = "0123456789 -+\t\nx.";
    // The shape alone is checked, since the values of a mutated line are not known beforehand. A
    // row id may be 0 for none, and a dash stands where there is no set of dice to throw.
    const std::regex answer(
        "S:(-?[0-9]+,){14}-?[0-9]+ A:[01]{15} U:[01],-?[0-9]+,-?[0-9]+,(0|50) T:-?[0-9]+ "
        "C:(0|10[12][0-9]) L:(0|10[12][0-9]) M:(([01]{5}|-),){4}([01]{5}|-) "
        "D:(E(0|10[12][0-9])|T[01]{5})");
    int done = 0;
    for (int n = 0; n < 4000; ++n) {
        std::string line = base;
        int edits = int(random() % 4) + 1;
        for (int e = 0; e < edits; ++e) {
            // The position may be one past the last character. Inserting there appends, but there
            // is nothing to erase or replace, hence the size checks in the other two branches.
            size_t at = random() % (line.size() + 1);
            switch (random() % 3) {
                case 0:
                    line.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                case 1:
                    if (at < line.size()) line.erase(at, 1);
                    break;
                default:
                    if (at < line.size()) line[at] = alphabet[random() % alphabet.size()];
            }
        }
        std::string out, error;
        switch (AnalyseLine(line.c_str(), out, error)) {
            case AnalyseResult::Done:
                ++done;
                EXPECT_TRUE(std::regex_match(out, answer)) << line << "\n" << out;
                break;
            case AnalyseResult::Bad:
                EXPECT_FALSE(error.empty()) << line;
                break;
            case AnalyseResult::Blank:
                break;
        }
    }
    // Without a minimum of answered lines the test could pass with nearly all mutations rejected,
    // and the pattern would hardly be tried.
    EXPECT_GT(done, 100);
}

}  // namespace
