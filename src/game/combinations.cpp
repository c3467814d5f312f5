/*
 * Scores throws of five dice, works out which combinations they make and adds up score sheets. The
 * scoring rests on MaskMatch, which sets dice against a mask and reports how many were matched and
 * which were taken; WorkOutThrowFacts gathers the results for one throw. FactsOfThrow looks them
 * up in a table of all throws of faces 1..6, built on first use. The public score functions
 * without a dice argument read the current dice source, which SetDiceSource can change. Scores and
 * availability are indexed by id, matches by row of CombinationTable, and the two orders differ.
 */
#include "game/combinations.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/dice.h"
#include "persist/seats.h"

namespace game {

// In a mask, 1..6 asks for that face, equal negative markers ask for that many dice of one face,
// and 0 asks for nothing. The number after the mask is how many dice complete the row. Rows
// measure progress, not points: 1 2 3 4 6 scores as a small straight in ScoreOf, yet matches only
// four of the five dice in that row. Row bits follow this order, so moving a row changes their
// meaning.
const CombinationRow CombinationTable[CombinationCount] = {
    {{-9, -9, -9, -9, -9}, 5, General},
    {{6, 6, 6, 0, 0}, 3, Sixes},
    {{5, 5, 5, 0, 0}, 3, Fives},
    {{4, 4, 4, 0, 0}, 3, Fours},
    {{3, 3, 3, 0, 0}, 3, Threes},
    {{2, 2, 2, 0, 0}, 3, Twos},
    {{1, 1, 1, 0, 0}, 3, Ones},
    {{2, 3, 4, 5, 6}, 5, LargeStraight},
    {{1, 2, 3, 4, 5}, 5, SmallStraight},
    {{-9, -9, -8, -8, -8}, 5, FullHouse},
    {{-9, -9, -9, -9, 0}, 4, FourOfAKind},
    {{-9, -9, -9, 0, 0}, 3, ThreeOfAKind},
    {{-9, -9, -8, -8, 0}, 4, TwoPairs},
    {{-9, -9, 0, 0, 0}, 2, Pair},
    {{5, 5, 6, 6, 6}, 5, Chance},
};

const int16_t SafeCombinations[10] = {Sixes, Fives,   Fours,         Threes,        Twos,
                                      Ones,  General, LargeStraight, SmallStraight, FullHouse};

bool IsSafeCombination(int16_t id) {
    // Id 0 is accepted although it is not in the list.
    if (id == 0) return true;
    return std::find(std::begin(SafeCombinations), std::end(SafeCombinations), id) !=
           std::end(SafeCombinations);
}

namespace {

void DiceSetSource(int16_t out[5]) {
    for (int i = 0; i < 5; ++i) out[i] = GetDieValue(static_cast<int16_t>(i));
}

// Never null, since SetDiceSource puts DiceSetSource in place of a null source; CurrentDice calls
// it without a check.
DiceSource diceSource = DiceSetSource;

constexpr int MarkerCount = 9;

bool IsFace(int16_t v) {
    return v >= 1 && v <= 6;
}
bool IsMarker(int16_t v) {
    return v >= -9 && v <= -1;
}

// Runs the mask over the five dice and returns the matched count and the sum of the
// dice it took.
struct MatchSum {
    int16_t matched;
    int16_t sum;
};

MatchSum MatchDice(const int16_t dice[5], const int16_t mask[5]) {
    int16_t result[5];
    MatchSum out{MaskMatch(mask, 5, dice, result, 5), 0};
    for (int i = 0; i < 5; ++i) {
        // result no longer holds the face of a die that was taken, so the face is read from dice.
        if (result[i] == Consumed) out.sum = static_cast<int16_t>(out.sum + dice[i]);
    }
    return out;
}

int16_t FaceScoreOf(const int16_t dice[5], int16_t face) {
    int16_t mask[5];
    FillMask(mask, 5, face);
    // For face 3, dice 3 3 5 3 1 match three times and give 9.
    return static_cast<int16_t>(face * MatchDice(dice, mask).matched);
}

// Each pair has its own marker, but two pairs may show the same face: 4 4 4 4 1 counts as two
// pairs worth 16. For one pair, 2 2 5 5 3 gives 10, as the higher face wins. An incomplete match
// gives 0, and so does asking for three pairs, since the mask has room for two.
int16_t PairsScoreOf(const int16_t dice[5], int16_t pairs) {
    int16_t mask[5];
    FillMask(mask, 5, 0);
    for (int16_t i = 0; i < pairs && 2 * i + 1 < 5; ++i) {
        mask[2 * i] = static_cast<int16_t>(-9 + i);
        mask[2 * i + 1] = static_cast<int16_t>(-9 + i);
    }
    MatchSum m = MatchDice(dice, mask);
    return m.matched == 2 * pairs ? m.sum : 0;
}

// Adds only the dice of the group, so three of a kind in 5 5 5 2 1 gives 15 here. ScoreOf uses
// this as a test and then counts all five dice, 18.
int16_t KindScoreOf(const int16_t dice[5], int16_t count) {
    int16_t mask[5];
    FillMask(mask, 5, 0);
    for (int16_t i = 0; i < count && i < 5; ++i) mask[i] = -9;
    MatchSum m = MatchDice(dice, mask);
    return m.matched == count ? m.sum : 0;
}

// Each face from..to must be there once, and spare dice are ignored: 1 2 3 4 4 gives 10 for 1..4.
// A hit always has a sum above 0, so callers can use the result as yes or no.
int16_t StraightScoreOf(const int16_t dice[5], int16_t from, int16_t to) {
    int16_t mask[5];
    FillMask(mask, 5, 0);
    if (to < from) return 0;
    for (int16_t i = 0; i <= to - from && i < 5; ++i) mask[i] = static_cast<int16_t>(from + i);
    MatchSum m = MatchDice(dice, mask);
    return m.matched == to - from + 1 ? m.sum : 0;
}

// Five dice of one face pass too: 4 4 4 4 4 fills both groups and gives 20.
int16_t FullHouseScoreOf(const int16_t dice[5], int16_t first, int16_t second) {
    int16_t mask[5];
    FillMask(mask, 5, 0);
    int16_t k = 0;
    for (int16_t i = 0; i < first && k < 5; ++i) mask[k++] = -9;
    for (int16_t i = 0; i < second && k < 5; ++i) mask[k++] = -8;
    MatchSum m = MatchDice(dice, mask);
    return m.matched == first + second ? m.sum : 0;
}

int16_t SumOf(const int16_t dice[5]) {
    int16_t sum = 0;
    for (int i = 0; i < 5; ++i) sum = static_cast<int16_t>(sum + dice[i]);
    return sum;
}

bool AnySmallStraight(const int16_t dice[5]) {
    return StraightScoreOf(dice, 1, 4) || StraightScoreOf(dice, 2, 5) ||
           StraightScoreOf(dice, 3, 6);
}

bool AnyLargeStraight(const int16_t dice[5]) {
    return StraightScoreOf(dice, 1, 5) || StraightScoreOf(dice, 2, 6);
}

int16_t ScoreOf(const int16_t dice[5], int16_t id, bool firstRoll) {
    switch (id) {
        case Ones:
        case Twos:
        case Threes:
        case Fours:
        case Fives:
        case Sixes:
            // Ids 1010..1015 become faces 1..6.
            return FaceScoreOf(dice, static_cast<int16_t>(id - 1009));
        case Pair:
            return PairsScoreOf(dice, 1);
        case TwoPairs:
            return PairsScoreOf(dice, 2);
        case ThreeOfAKind:
            return KindScoreOf(dice, 3) != 0 ? SumOf(dice) : 0;
        case FourOfAKind:
            return KindScoreOf(dice, 4) != 0 ? SumOf(dice) : 0;
        case SmallStraight:
            // A first roll is worth 5 more for both straights and the full house.
            if (AnySmallStraight(dice)) return firstRoll ? 35 : 30;
            return 0;
        case LargeStraight:
            if (AnyLargeStraight(dice)) return firstRoll ? 45 : 40;
            return 0;
        case FullHouse:
            if (FullHouseScoreOf(dice, 2, 3)) return firstRoll ? 30 : 25;
            return 0;
        case Chance:
            return SumOf(dice);
        case General:
            if (KindScoreOf(dice, 5) == 0) return 0;
            if (firstRoll) return 150;
            if (!IsFace(dice[0])) return 0;
            // Five fours give 80 and five sixes 100, still below the 150 of a first roll.
            return static_cast<int16_t>(40 + dice[0] * 10);
        default:
            return 0;
    }
}

// For the six faces this is stricter than a score above zero, since three dice are needed: two
// twos score 4 but are not available, because 4 - 6 is negative.
bool AvailableOf(const int16_t dice[5], int16_t id) {
    switch (id) {
        case Ones:
        case Twos:
        case Threes:
        case Fours:
        case Fives:
        case Sixes: {
            int16_t face = static_cast<int16_t>(id - 1009);
            return FaceScoreOf(dice, face) - 3 * face >= 0;
        }
        case Pair:
            return PairsScoreOf(dice, 1) != 0;
        case TwoPairs:
            return PairsScoreOf(dice, 2) != 0;
        case ThreeOfAKind:
            return KindScoreOf(dice, 3) != 0;
        case FourOfAKind:
            return KindScoreOf(dice, 4) != 0;
        case SmallStraight:
            return AnySmallStraight(dice);
        case LargeStraight:
            return AnyLargeStraight(dice);
        case FullHouse:
            return FullHouseScoreOf(dice, 2, 3) != 0;
        case Chance:
            return SumOf(dice) != 0;
        case General:
            return KindScoreOf(dice, 5) != 0;
        default:
            return false;
    }
}

constexpr int ThrowCount = 6 * 6 * 6 * 6 * 6;

// Every throw of faces 1..6, by the index d1 + 6 d2 + 36 d3 + ... (faces less one).
struct ThrowTable {
    ThrowFacts facts[ThrowCount];
    ThrowTable() {
        for (int code = 0; code < ThrowCount; ++code) {
            int16_t dice[5];
            int c = code;
            // Undoes the index made in FactsOfThrow: code 8 gives dice 3 2 1 1 1. Both must keep
            // the same order of dice, or throws would get each other's facts.
            for (int i = 0; i < 5; ++i, c /= 6) dice[i] = static_cast<int16_t>(c % 6 + 1);
            WorkOutThrowFacts(dice, facts[code]);
        }
    }
};

const ThrowTable& Throws() {
    static const ThrowTable* table = new ThrowTable;  // lives as long as the program
    return *table;
}

}  // namespace

void SetDiceSource(DiceSource source) {
    diceSource = source ? source : DiceSetSource;
}

void CurrentDice(int16_t out[5]) {
    diceSource(out);
}

void FillMask(int16_t* mask, int16_t count, int16_t value) {
    if (!mask) return;
    for (int16_t i = 0; i < count; ++i) mask[i] = value;
}

// With needed 2, dice 5 5 2 2 2 give 5, the highest face that fills the group; with needed 3 they
// give 2. If no face occurs, all tie at 0 and the result is to, so a caller must still check that
// it finds such dice.
int16_t MostFrequentValue(int16_t from, int16_t to, const int16_t* values, int16_t count,
                          int16_t needed) {
    int16_t chosen = from;
    int16_t best = 0;
    for (int16_t face = from; face <= to; ++face) {
        int16_t n = 0;
        for (int16_t i = 0; i < count; ++i) {
            if (values[i] == face) ++n;
        }
        // Ties go to the higher face; any face that fills the group beats a fuller one.
        if (n >= best || n >= needed) {
            chosen = face;
            best = n;
        }
    }
    return chosen;
}

// In the form qsort expects: a smaller x returns 1 and so goes after y.
int CompareDescending(const void* a, const void* b) {
    int16_t x = *static_cast<const int16_t*>(a);
    int16_t y = *static_cast<const int16_t*>(b);
    if (x == y) return 0;
    return x < y ? 1 : -1;
}

// Serves single faces first, then groups, and returns the number of dice taken. That can be only
// part of what the mask asks for: four equal markers against 5 5 5 2 1 return 3, so callers
// compare the count with what they need. A null mask, null values or a negative length count as
// empty.
int16_t MaskMatch(const int16_t* mask, int16_t maskLength, const int16_t* values, int16_t* result,
                  int16_t valuesLength) {
    int16_t maskCount = maskLength > 0 ? maskLength : 0;
    int16_t valueCount = valuesLength > 0 ? valuesLength : 0;
    if (!mask) maskCount = 0;
    if (!values) valueCount = 0;
    // A private copy of the values; the game's five dice never need the heap. The mask
    // itself is only read: a face entry is used once, in order, and a marker counts
    // toward its group.
    constexpr int16_t InPlace = 16;
    int16_t valsInPlace[InPlace];
    std::vector<int16_t> valsHeap;
    int16_t* vals = valsInPlace;
    if (valueCount > InPlace) {
        valsHeap.resize(valueCount);
        vals = valsHeap.data();
    }
    for (int16_t v = 0; v < valueCount; ++v) vals[v] = values[v];
    int16_t matched = 0;

    int16_t groups[MarkerCount] = {};
    for (int16_t m = 0; m < maskCount; ++m) {
        int16_t want = mask[m];
        if (IsMarker(want)) {
            // Marker -9 goes to group 0 and marker -1 to group 8.
            ++groups[want + MarkerCount];
            continue;
        }
        if (!IsFace(want)) continue;
        for (int16_t v = 0; v < valueCount; ++v) {
            if (vals[v] == want) {
                // The die is marked as used, so no later mask entry or group counts it again.
                vals[v] = Consumed;
                ++matched;
                break;
            }
        }
    }

    // Groups lose their marker here: the largest is served first.
    for (int g = 1; g < MarkerCount; ++g) {
        // An insertion sort. With a full house mask on 6 6 6 3 3, a group of two served first
        // would take two sixes and leave no three alike.
        int16_t size = groups[g];
        int k = g;
        for (; k > 0 && groups[k - 1] < size; --k) groups[k] = groups[k - 1];
        groups[k] = size;
    }

    // After the sort empty groups stand at the end, so the first one ends the work.
    for (int g = 0; g < MarkerCount && groups[g] != 0; ++g) {
        int16_t size = groups[g];
        int16_t face = MostFrequentValue(1, 6, vals, valueCount, size);
        int16_t taken = 0;
        // A group with too few dice takes what there is; those dice still count and are gone for
        // the groups after it.
        for (int16_t v = 0; v < valueCount && taken < size; ++v) {
            if (vals[v] == face) {
                vals[v] = Consumed;
                ++taken;
                ++matched;
            }
        }
    }

    if (result) {
        // Written last and from the private copy, so result may be the same array as values.
        for (int16_t v = 0; v < valueCount; ++v) result[v] = vals[v];
    }
    return matched;
}

namespace {
// The public score functions read the dice from the current source.
struct Current {
    int16_t dice[5];
    // The dice are read once, on construction. The callers use a temporary, which lives to the end
    // of the full expression, so its dice stay valid during the call they are passed to.
    Current() { CurrentDice(dice); }
};
}  // namespace

int16_t ScoreOfFace(int16_t face) {
    return FaceScoreOf(Current().dice, face);
}

int16_t ScoreOfPairs(int16_t pairs) {
    return PairsScoreOf(Current().dice, pairs);
}

int16_t ScoreOfKind(int16_t count) {
    return KindScoreOf(Current().dice, count);
}

int16_t ScoreOfStraight(int16_t from, int16_t to) {
    return StraightScoreOf(Current().dice, from, to);
}

int16_t ScoreOfFullHouse(int16_t first, int16_t second) {
    return FullHouseScoreOf(Current().dice, first, second);
}

int16_t SumOfDice() {
    return SumOf(Current().dice);
}

void WorkOutThrowFacts(const int16_t dice[5], ThrowFacts& out) {
    out.available = 0;
    for (int i = 0; i < CombinationCount; ++i) {
        int16_t id = static_cast<int16_t>(FirstCombination + i);
        // The first index is 0 for a later roll and 1 for a first roll.
        out.score[0][i] = ScoreOf(dice, id, false);
        out.score[1][i] = ScoreOf(dice, id, true);
        if (AvailableOf(dice, id)) out.available = static_cast<uint16_t>(out.available | 1u << i);
    }
    for (int r = 0; r < CombinationCount; ++r) {
        int16_t result[5];
        out.rowMatched[r] =
            static_cast<uint8_t>(MaskMatch(CombinationTable[r].mask, 5, dice, result, 5));
        // Bit i stands for die i.
        uint8_t taken = 0;
        for (int i = 0; i < 5; ++i) {
            if (result[i] == Consumed) taken = static_cast<uint8_t>(taken | 1u << i);
        }
        out.rowConsumed[r] = taken;
    }
    out.completeRows = 0;
    for (uint16_t& rows : out.missingRows) rows = 0;
    for (int r = 0; r < CombinationCount; ++r) {
        // Each row's required equals the number of nonzero entries in its mask, so missing lies in
        // 0..5. With 6 6 3 2 1 the Sixes row has 2 of its 3 dice and goes to missingRows[1].
        // missingRows[0] stays empty, because finished rows go to completeRows.
        int missing = CombinationTable[r].required - out.rowMatched[r];
        uint16_t bit = static_cast<uint16_t>(1u << r);
        if (missing == 0) out.completeRows = static_cast<uint16_t>(out.completeRows | bit);
        if (missing >= 1 && missing <= 5)
            out.missingRows[missing] = static_cast<uint16_t>(out.missingRows[missing] | bit);
    }
}

// Bits stand for table rows while scores is indexed by id: with only Sixes open, scores[5] is -1
// and the result is 2, since Sixes is row 1.
uint16_t OpenRowsOf(const int16_t scores[15]) {
    // Without a branch per row: sheets are open and filled in no order a guess would follow.
    unsigned rows = 0;
    for (int r = 0; r < CombinationCount; ++r)
        rows |= static_cast<unsigned>(scores[CombinationTable[r].id - FirstCombination] == -1) << r;
    return static_cast<uint16_t>(rows);
}

namespace {
// Filled during program start. The tables it reads are defined earlier in this file, so they are
// ready by then.
const uint16_t safeRows = [] {
    uint16_t bits = 0;
    for (int r = 0; r < CombinationCount; ++r) {
        if (IsSafeCombination(CombinationTable[r].id)) bits = static_cast<uint16_t>(bits | 1u << r);
    }
    return bits;
}();
}  // namespace

uint16_t SafeRows() {
    return safeRows;
}

// The result refers either to the lasting table or to scratch, which is filled only when some die
// is not 1..6. The caller has to keep scratch alive for as long as it uses the result.
const ThrowFacts& FactsOfThrow(const int16_t dice[5], ThrowFacts& scratch) {
    int code = 0;
    // Goes from the last die down, so that the first die ends up as the lowest base-6 digit.
    for (int i = 4; i >= 0; --i) {
        if (!IsFace(dice[i])) {
            WorkOutThrowFacts(dice, scratch);
            return scratch;
        }
        code = code * 6 + (dice[i] - 1);
    }
    return Throws().facts[code];
}

const ThrowFacts& FactsOfCurrentDice(ThrowFacts& scratch) {
    return FactsOfThrow(Current().dice, scratch);
}

int16_t CombinationScore(int16_t id, int16_t rollsMade) {
    // The id is used as an index into the facts, so one outside the range has to stop here.
    if (id < FirstCombination || id > LastCombination) return 0;
    ThrowFacts scratch;
    return ScoreOn(FactsOfCurrentDice(scratch), id, rollsMade);
}

bool CombinationAvailable(int16_t id) {
    if (id < FirstCombination || id > LastCombination) return false;
    ThrowFacts scratch;
    return (FactsOfCurrentDice(scratch).available >> (id - FirstCombination) & 1u) != 0;
}

UpperTotalsData UpperTotalsOf(const int16_t scores[15]) {
    UpperTotalsData t{true, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        if (scores[i] == -1) {
            t.complete = false;
            continue;
        }
        t.sum = static_cast<int16_t>(t.sum + scores[i]);
        // Measured against three dice per box: two fives give 10 - 15 = -5, four sixes 24 - 18 =
        // 6.
        t.balance = static_cast<int16_t>(t.balance + scores[i] - 3 * (i + 1));
    }
    // The lowest winning sum, 63, is three dice of each face: 3 * (1 + 2 + 3 + 4 + 5 + 6). Until
    // all six boxes are filled the bonus stays 0, even if the sum is already there.
    t.bonus = (t.complete && t.sum > 62) ? 50 : 0;
    return t;
}

int16_t LowerSumOf(const int16_t scores[15]) {
    int16_t sum = 0;
    for (int i = 6; i < 15; ++i) {
        // An open box holds -1, which would otherwise lower the sum.
        if (scores[i] != -1) sum = static_cast<int16_t>(sum + scores[i]);
    }
    return sum;
}

int16_t PlayerTotalOf(const int16_t scores[15]) {
    UpperTotalsData upper = UpperTotalsOf(scores);
    return static_cast<int16_t>(upper.sum + LowerSumOf(scores) + upper.bonus);
}

namespace {
// A player number outside the seats gets a sheet with all boxes open, so its totals come out as 0
// and Seats is not read past its ends.
const int16_t* SeatScores(int player) {
    static const int16_t none[15] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    if (player < 0 || player >= persist::SeatCount) return none;
    return persist::Seats[player].scores;
}
}  // namespace

UpperTotalsData UpperTotals(int player) {
    return UpperTotalsOf(SeatScores(player));
}
int16_t LowerSum(int player) {
    return LowerSumOf(SeatScores(player));
}
int16_t PlayerTotal(int player) {
    return PlayerTotalOf(SeatScores(player));
}

}  // namespace game
