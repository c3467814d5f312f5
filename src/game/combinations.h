// The fifteen scoring combinations, the mask matcher behind them and the sheet totals.
#pragma once

#include <cstdint>

namespace game {

// Written by the matcher over a mask entry or a value it has matched.
constexpr int16_t Consumed = -10;

enum CombinationId : int16_t {
    Ones = 1010,
    Twos = 1011,
    Threes = 1012,
    Fours = 1013,
    Fives = 1014,
    Sixes = 1015,
    Pair = 1016,
    TwoPairs = 1017,
    ThreeOfAKind = 1018,
    FourOfAKind = 1019,
    SmallStraight = 1020,
    LargeStraight = 1021,
    FullHouse = 1022,
    Chance = 1023,
    General = 1024,
};
constexpr int16_t FirstCombination = Ones;
constexpr int16_t LastCombination = General;
constexpr int CombinationCount = 15;

struct CombinationRow {
    int16_t mask[5];
    int16_t required;
    int16_t id;
};

// Rows in the computer player's order of preference.
extern const CombinationRow CombinationTable[CombinationCount];
extern const int16_t SafeCombinations[10];
bool IsSafeCombination(int16_t id);  // 0 counts as safe

// Where the score functions take the five dice from: the dice set by default.
using DiceSource = void (*)(int16_t out[5]);
void SetDiceSource(DiceSource source);  // null restores the dice set
void CurrentDice(int16_t out[5]);

void FillMask(int16_t* mask, int16_t count, int16_t value);
int16_t MaskMatch(const int16_t* mask, int16_t maskLength, const int16_t* values, int16_t* result,
                  int16_t valuesLength);
int16_t MostFrequentValue(int16_t from, int16_t to, const int16_t* values, int16_t count,
                          int16_t needed);
int CompareDescending(const void* a, const void* b);

int16_t ScoreOfFace(int16_t face);
int16_t ScoreOfPairs(int16_t pairs);
int16_t ScoreOfKind(int16_t count);
int16_t ScoreOfStraight(int16_t from, int16_t to);
int16_t ScoreOfFullHouse(int16_t first, int16_t second);
int16_t SumOfDice();

int16_t CombinationScore(int16_t id, int16_t rollsMade);
bool CombinationAvailable(int16_t id);

// Everything the rules and the computer ask of one throw of five dice, worked out once.
struct ThrowFacts {
    int16_t score[2][CombinationCount];     // [first roll][combination - Ones]
    uint16_t available;                     // bit i: combination Ones + i lights up
    uint8_t rowMatched[CombinationCount];   // per CombinationTable row: what MaskMatch counts
    uint8_t rowConsumed[CombinationCount];  // per row, bit i: die i is one the row takes
    uint16_t completeRows;                  // bit r: row r of CombinationTable is complete
    uint16_t missingRows[6];                // [n], bit r: row r lacks exactly n dice
};

// Bit r set when the combination of CombinationTable row r is open (-1) on the sheet.
uint16_t OpenRowsOf(const int16_t scores[15]);
// Bit r set when row r is one of the safe combinations.
uint16_t SafeRows();

// Works the facts out through the matcher, for any five values.
void WorkOutThrowFacts(const int16_t dice[5], ThrowFacts& out);
// The same facts; five faces 1..6 are looked up in a table made once by WorkOutThrowFacts,
// other values are worked out into scratch.
const ThrowFacts& FactsOfThrow(const int16_t dice[5], ThrowFacts& scratch);
// The facts of the dice the score functions read (CurrentDice).
const ThrowFacts& FactsOfCurrentDice(ThrowFacts& scratch);

inline int16_t ScoreOn(const ThrowFacts& t, int16_t id, int16_t rollsMade) {
    if (id < FirstCombination || id > LastCombination) return 0;
    return t.score[rollsMade == 1 ? 1 : 0][id - FirstCombination];
}

struct UpperTotalsData {
    bool complete;
    int16_t sum;
    int16_t balance;
    int16_t bonus;
};

// Over a 15-entry score array (-1 = open).
UpperTotalsData UpperTotalsOf(const int16_t scores[15]);
int16_t LowerSumOf(const int16_t scores[15]);
int16_t PlayerTotalOf(const int16_t scores[15]);

// Over a seat's score sheet.
UpperTotalsData UpperTotals(int player);
int16_t LowerSum(int player);
int16_t PlayerTotal(int player);

}  // namespace game
