/*
 * Turns a line of 22 numbers (five dice, rolls made, rolls left, fifteen scores) into a line of
 * answers: scores, availability, totals and the computer's choices. AnalyseLine checks the numbers
 * and copies dice and sheet into thread-local arrays, which must be filled before the scoring and
 * choice functions run, since these read them from there. Patterns in the dice are found by
 * MaskMatch, which marks the dice a pattern uses. The scoring functions build their own patterns,
 * while the computer's choices take theirs from CombinationTable.
 */
#include "reference_rules.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace reference {

namespace {

// Lies outside both the faces 1..6 and the markers -9..-1, so a used die or mask entry can't match
// a second time.
constexpr int16_t Consumed = -10;
constexpr int16_t FirstCombination = 1010;
constexpr int CombinationCount = 15;
// The order is that of the scores on the sheet: id - 1010 is the index of a score, and id - 1009
// is the face for Ones..Sixes. Reordering breaks both.
enum : int16_t {
    Ones = 1010, Twos, Threes, Fours, Fives, Sixes, Pair, TwoPairs, ThreeOfAKind,
    FourOfAKind, SmallStraight, LargeStraight, FullHouse, Chance, General,
};

// A mask entry of 1..6 asks for that face, equal negative entries ask for that many dice of one
// face, and 0 asks for nothing. required is the number of nonzero entries, so a row fits when
// MaskMatch returns exactly that.
struct CombinationRow {
    int16_t mask[5];
    int16_t required;
    int16_t id;
};

// Row order is the computer's order of preference: the first suitable row wins, and a box to give
// up is sought from the bottom. The scores don't use this table, so a changed row alters choices
// only.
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

// These are taken as soon as they fit; the other five must also rank high enough among the open
// rows, see ChooseCombination.
const int16_t SafeCombinations[10] = {Sixes, Fives,   Fours,         Threes,        Twos,
                                      Ones,  General, LargeStraight, SmallStraight, FullHouse};

// 0 stands for no fitting row. Passing it here makes ChooseCombination return before its ranking,
// which needs a real row.
bool IsSafeCombination(int16_t id) {
    if (id == 0) return true;
    return std::find(std::begin(SafeCombinations), std::end(SafeCombinations), id) !=
           std::end(SafeCombinations);
}

// One copy per thread, so that lines can be analysed in parallel without mixing their dice and
// sheets.
thread_local int16_t givenDice[5];
thread_local int16_t givenScores[15];

void CurrentDice(int16_t out[5]) {
    for (int i = 0; i < 5; ++i) out[i] = givenDice[i];
}

constexpr int MarkerCount = 9;

bool IsFace(int16_t v) {
    return v >= 1 && v <= 6;
}
bool IsMarker(int16_t v) {
    return v >= -9 && v <= -1;
}

int16_t MaskMatch(const int16_t* mask, int16_t maskLength, const int16_t* values,
                  int16_t* result, int16_t valuesLength);

struct MatchSum {
    int16_t matched;
    int16_t sum;
};

// Adds up the original dice at the places marked Consumed, which works because MaskMatch keeps the
// order of the dice. The sum also covers a partial match, so callers must check matched before
// using it.
MatchSum MatchDice(const int16_t mask[5]) {
    int16_t dice[5];
    int16_t result[5];
    CurrentDice(dice);
    MatchSum out{MaskMatch(mask, 5, dice, result, 5), 0};
    for (int i = 0; i < 5; ++i) {
        if (result[i] == Consumed) out.sum = static_cast<int16_t>(out.sum + dice[i]);
    }
    return out;
}

void FillMask(int16_t* mask, int16_t count, int16_t value) {
    if (!mask) return;
    for (int16_t i = 0; i < count; ++i) mask[i] = value;
}

// Returns the highest face that occurs at least needed times, or else the most frequent one. With
// 2 2 2 5 5 and needed 2 the answer is 5, not 2, so a pair is the best-paying one.
int16_t MostFrequentValue(int16_t from, int16_t to, const int16_t* values, int16_t count,
                          int16_t needed) {
    int16_t chosen = from;
    int16_t best = 0;
    for (int16_t face = from; face <= to; ++face) {
        int16_t n = 0;
        for (int16_t i = 0; i < count; ++i) {
            if (values[i] == face) ++n;
        }
        // The second test lets a higher face with enough dice replace a lower one with more; >= in
        // the first gives ties to the higher face.
        if (n >= best || n >= needed) {
            chosen = face;
            best = n;
        }
    }
    return chosen;
}

int CompareDescending(const void* a, const void* b) {
    int16_t x = *static_cast<const int16_t*>(a);
    int16_t y = *static_cast<const int16_t*>(b);
    if (x == y) return 0;
    return x < y ? 1 : -1;
}

// Returns how many dice the mask can use, and puts a copy of the values in result with the used
// ones set to Consumed. Fixed faces are served first, then groups of equal markers. A partial
// match counts too, which is how AimCombination learns how many dice are missing.
int16_t MaskMatch(const int16_t* mask, int16_t maskLength, const int16_t* values,
                  int16_t* result, int16_t valuesLength) {
    int16_t maskCount = maskLength > 0 ? maskLength : 0;
    int16_t valueCount = valuesLength > 0 ? valuesLength : 0;
    if (!mask) maskCount = 0;
    if (!values) valueCount = 0;
    constexpr int16_t InPlace = 16;
    int16_t workInPlace[InPlace];
    int16_t valsInPlace[InPlace];
    std::vector<int16_t> workHeap, valsHeap;
    int16_t* work = workInPlace;
    int16_t* vals = valsInPlace;
    if (maskCount > InPlace) {
        workHeap.resize(maskCount);
        work = workHeap.data();
    }
    if (valueCount > InPlace) {
        valsHeap.resize(valueCount);
        vals = valsHeap.data();
    }
    std::copy(mask, mask + maskCount, work);
    std::copy(values, values + valueCount, vals);
    int16_t matched = 0;

    // Each mask entry takes at most one die, hence the break: a mask of 5 5 5 against a single 5
    // matches 1.
    for (int16_t m = 0; m < maskCount; ++m) {
        if (!IsFace(work[m])) continue;
        for (int16_t v = 0; v < valueCount; ++v) {
            if (vals[v] == work[m]) {
                vals[v] = Consumed;
                work[m] = Consumed;
                ++matched;
                break;
            }
        }
    }

    // Only the size of each group is kept, since which marker formed it makes no difference; -9
    // counts at index 0, -1 at index 8.
    int16_t groups[MarkerCount] = {};
    for (int16_t m = 0; m < maskCount; ++m) {
        if (IsMarker(work[m])) ++groups[work[m] + MarkerCount];
    }
    // Larger groups must choose first. With 2 2 5 5 5 a pair served first would take two 5s and
    // leave no three of a kind, so the full house would be missed.
    std::qsort(groups, MarkerCount, sizeof(int16_t), CompareDescending);

    for (int g = 0; g < MarkerCount && groups[g] != 0; ++g) {
        int16_t size = groups[g];
        // Chosen among the dice still left, and nothing bars a face used by an earlier group: 4 4
        // 4 4 1 counts as two pairs, and five equal dice as a full house.
        int16_t face = MostFrequentValue(1, 6, vals, valueCount, size);
        int16_t taken = 0;
        for (int16_t v = 0; v < valueCount && taken < size; ++v) {
            if (vals[v] == face) {
                vals[v] = Consumed;
                ++taken;
                ++matched;
            }
        }
    }

    if (result) std::copy(vals, vals + valueCount, result);
    return matched;
}

// The mask asks for the face five times, so matched is the number of dice showing it: 3 3 3 1 2
// gives 9 for face 3.
int16_t ScoreOfFace(int16_t face) {
    int16_t mask[5];
    FillMask(mask, 5, face);
    return static_cast<int16_t>(face * MatchDice(mask).matched);
}

// Each pair gets its own marker, -9 then -8, and pays only its own dice: 2 2 5 5 6 gives 10 for
// one pair and 14 for two.
int16_t ScoreOfPairs(int16_t pairs) {
    int16_t mask[5];
    FillMask(mask, 5, 0);
    for (int16_t i = 0; i < pairs && 2 * i + 1 < 5; ++i) {
        mask[2 * i] = static_cast<int16_t>(-9 + i);
        mask[2 * i + 1] = static_cast<int16_t>(-9 + i);
    }
    MatchSum m = MatchDice(mask);
    return m.matched == 2 * pairs ? m.sum : 0;
}

// Sums only the count equal dice. CombinationScore uses it as a yes or no for three and four of a
// kind and pays the sum of all five dice instead.
int16_t ScoreOfKind(int16_t count) {
    int16_t mask[5];
    FillMask(mask, 5, 0);
    for (int16_t i = 0; i < count && i < 5; ++i) mask[i] = -9;
    MatchSum m = MatchDice(mask);
    return m.matched == count ? m.sum : 0;
}

// The faces are fixed mask entries, so the order of the dice doesn't matter and a spare die is
// ignored: 4 1 3 2 4 contains 1..4 and returns 10.
int16_t ScoreOfStraight(int16_t from, int16_t to) {
    int16_t mask[5];
    FillMask(mask, 5, 0);
    if (to < from) return 0;
    for (int16_t i = 0; i <= to - from && i < 5; ++i) mask[i] = static_cast<int16_t>(from + i);
    MatchSum m = MatchDice(mask);
    return m.matched == to - from + 1 ? m.sum : 0;
}

int16_t ScoreOfFullHouse(int16_t first, int16_t second) {
    int16_t mask[5];
    FillMask(mask, 5, 0);
    int16_t k = 0;
    for (int16_t i = 0; i < first && k < 5; ++i) mask[k++] = -9;
    for (int16_t i = 0; i < second && k < 5; ++i) mask[k++] = -8;
    MatchSum m = MatchDice(mask);
    return m.matched == first + second ? m.sum : 0;
}

int16_t SumOfDice() {
    int16_t dice[5];
    CurrentDice(dice);
    int16_t sum = 0;
    for (int16_t d : dice) sum = static_cast<int16_t>(sum + d);
    return sum;
}

// Scores the dice alone, whether or not the box is open. Only rollsMade equal to 1 earns the
// higher first-roll amounts.
int16_t CombinationScore(int16_t id, int16_t rollsMade) {
    bool firstRoll = rollsMade == 1;
    switch (id) {
        case Ones: case Twos: case Threes: case Fours: case Fives: case Sixes:
            return ScoreOfFace(static_cast<int16_t>(id - 1009));
        case Pair:
            return ScoreOfPairs(1);
        case TwoPairs:
            return ScoreOfPairs(2);
        case ThreeOfAKind:
            return ScoreOfKind(3) != 0 ? SumOfDice() : 0;
        case FourOfAKind:
            return ScoreOfKind(4) != 0 ? SumOfDice() : 0;
        case SmallStraight:
            if (ScoreOfStraight(1, 4) || ScoreOfStraight(2, 5) || ScoreOfStraight(3, 6))
                return firstRoll ? 35 : 30;
            return 0;
        case LargeStraight:
            if (ScoreOfStraight(1, 5) || ScoreOfStraight(2, 6)) return firstRoll ? 45 : 40;
            return 0;
        case FullHouse:
            if (ScoreOfFullHouse(2, 3)) return firstRoll ? 30 : 25;
            return 0;
        case Chance:
            return SumOfDice();
        case General: {
            if (ScoreOfKind(5) == 0) return 0;
            if (firstRoll) return 150;
            int16_t dice[5];
            CurrentDice(dice);
            if (!IsFace(dice[0])) return 0;
            // All five dice are equal here, so the first one tells the face: five 3s on a later
            // roll give 40 + 30 = 70.
            return static_cast<int16_t>(40 + dice[0] * 10);
        }
        default:
            return 0;
    }
}

bool CombinationAvailable(int16_t id) {
    switch (id) {
        case Ones: case Twos: case Threes: case Fours: case Fives: case Sixes: {
            int16_t face = static_cast<int16_t>(id - 1009);
            // A face counts as available from three dice on, although its score is paid for fewer:
            // 4 4 1 2 3 scores 8 for Fours, but 8 - 12 is below 0.
            return ScoreOfFace(face) - 3 * face >= 0;
        }
        case Pair:
            return ScoreOfPairs(1) != 0;
        case TwoPairs:
            return ScoreOfPairs(2) != 0;
        case ThreeOfAKind:
            return ScoreOfKind(3) != 0;
        case FourOfAKind:
            return ScoreOfKind(4) != 0;
        case SmallStraight:
            return ScoreOfStraight(1, 4) || ScoreOfStraight(2, 5) || ScoreOfStraight(3, 6);
        case LargeStraight:
            return ScoreOfStraight(1, 5) || ScoreOfStraight(2, 6);
        case FullHouse:
            return ScoreOfFullHouse(2, 3) != 0;
        case Chance:
            return SumOfDice() != 0;
        case General:
            return ScoreOfKind(5) != 0;
        default:
            return false;
    }
}

struct UpperTotalsData {
    bool complete;
    int16_t sum;
    int16_t balance;
    int16_t bonus;
};

// Open boxes (-1) are left out of sum and balance. The balance compares each filled box with three
// dice of its face, so 16 in Fours adds 4.
UpperTotalsData UpperTotalsOf(const int16_t scores[15]) {
    UpperTotalsData t{true, 0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        if (scores[i] == -1) {
            t.complete = false;
            continue;
        }
        t.sum = static_cast<int16_t>(t.sum + scores[i]);
        t.balance = static_cast<int16_t>(t.balance + scores[i] - 3 * (i + 1));
    }
    // 63 is three of every face, 3 * (1+2+3+4+5+6); the bonus also waits until all six boxes are
    // filled.
    t.bonus = (t.complete && t.sum > 62) ? 50 : 0;
    return t;
}

int16_t LowerSumOf(const int16_t scores[15]) {
    int16_t sum = 0;
    // Skipping -1 matters, as each open box would otherwise take a point off the sum.
    for (int i = 6; i < 15; ++i) {
        if (scores[i] != -1) sum = static_cast<int16_t>(sum + scores[i]);
    }
    return sum;
}

int16_t PlayerTotalOf(const int16_t scores[15]) {
    UpperTotalsData upper = UpperTotalsOf(scores);
    return static_cast<int16_t>(upper.sum + LowerSumOf(scores) + upper.bonus);
}

// The computer's choices.
bool IsOpen(int16_t id) {
    // -1 marks an unfilled box, while 0 is a filled one. The id must be 1010..1024, as it indexes
    // the sheet directly.
    return givenScores[id - FirstCombination] == -1;
}

int16_t MatchRow(const CombinationRow& row, int16_t* result) {
    int16_t dice[5];
    CurrentDice(dice);
    return MaskMatch(row.mask, 5, dice, result, 5);
}

// Returns the box to fill, or 0 for none. Without lastChance, 0 means it is better to go on
// throwing; with it, 0 comes only from a full sheet.
int16_t ChooseCombination(bool lastChance) {
    int16_t candidate = 0;
    int candidateRow = -1;
    for (int r = 0; r < CombinationCount; ++r) {
        const CombinationRow& row = CombinationTable[r];
        if (MatchRow(row, nullptr) == row.required && IsOpen(row.id)) {
            candidate = row.id;
            candidateRow = r;
            break;
        }
    }
    if (lastChance) {
        if (candidate != 0) return candidate;
        // Nothing fits, so a box is given up, the least preferred open one first: Chance, then
        // Pair, then TwoPairs.
        for (int r = CombinationCount - 1; r >= 0; --r) {
            if (IsOpen(CombinationTable[r].id)) return CombinationTable[r].id;
        }
        return 0;
    }
    if (IsSafeCombination(candidate)) return candidate;
    int open = 0;
    for (int r = 0; r < CombinationCount; ++r) {
        if (IsOpen(CombinationTable[r].id)) ++open;
    }
    // The candidate must be among the first 40% of the open rows, at least one. With all 15 open
    // the limit is 6, and FourOfAKind, the eleventh, is refused; with only FourOfAKind and Pair
    // open the limit is 1 and it is taken.
    int limit = open * 40 / 100;
    if (limit == 0) limit = 1;
    int count = 0;
    for (int r = 0; r < CombinationCount; ++r) {
        if (IsOpen(CombinationTable[r].id)) ++count;
        if (count > limit) return 0;
        if (r == candidateRow) return candidate;
    }
    return 0;
}

// Finds the first open row that lacks exactly missing dice and sets flags to 0 for dice to keep, 1
// for dice to throw. For 5 5 1 2 3 with one missing on an empty sheet, Fives is found and the
// flags are 0 0 1 1 1.
bool AimCombination(uint8_t flags[5], int16_t missing) {
    for (int i = 0; i < 5; ++i) flags[i] = 1;
    for (int r = 0; r < CombinationCount; ++r) {
        const CombinationRow& row = CombinationTable[r];
        int16_t result[5];
        int16_t matched = MatchRow(row, result);
        if (row.required - matched == missing && IsOpen(row.id)) {
            for (int i = 0; i < 5; ++i) {
                if (result[i] == Consumed) flags[i] = 0;
            }
            return true;
        }
    }
    return false;
}

struct ComputerDecisionData {
    bool throwAgain;
    int16_t combination;
    uint8_t flags[5];
};

// Takes a good enough combination at once; otherwise it aims at the row with the fewest missing
// dice and throws again while rolls are left. The flags have a meaning only when throwAgain is
// set.
ComputerDecisionData ComputerDecision(int16_t rollsLeft) {
    ComputerDecisionData d{false, ChooseCombination(false), {1, 1, 1, 1, 1}};
    if (d.combination != 0) return d;
    bool aimed = false;
    for (int16_t n = 1; n <= 5 && !aimed; ++n) aimed = AimCombination(d.flags, n);
    if (aimed && rollsLeft > 0) {
        d.throwAgain = true;
        return d;
    }
    // No rolls are left or there is nothing to aim at, so a box must be filled now, even by giving
    // one up.
    d.combination = ChooseCombination(true);
    return d;
}

// The line reader.
constexpr int FieldCount = 22;
constexpr int MaxScore = 150;
// The largest int16_t, so the roll counts survive the narrowing casts in AnalyseLine.
constexpr long MaxRolls = 32767;

const char* fieldNames[FieldCount] = {
    "die 1",      "die 2",      "die 3",      "die 4",      "die 5",      "rolls made",
    "rolls left", "score 1010", "score 1011", "score 1012", "score 1013", "score 1014",
    "score 1015", "score 1016", "score 1017", "score 1018", "score 1019", "score 1020",
    "score 1021", "score 1022", "score 1023", "score 1024"};

// The field's position decides its range: dice first, then the two roll counts, then the scores,
// where -1 is an open box. error is written only on failure.
bool CheckRange(int field, long v, std::string& error) {
    long lo, hi;
    if (field < 5) {
        lo = 1, hi = 6;
    } else if (field < 7) {
        lo = 0, hi = MaxRolls;
    } else {
        lo = -1, hi = MaxScore;
    }
    if (v >= lo && v <= hi) return true;
    char text[128];
    std::snprintf(text, sizeof text, "%s is %ld, expected %ld..%ld", fieldNames[field], v, lo, hi);
    error = text;
    return false;
}

void Append(std::string& out, const char* fmt, long v) {
    char text[32];
    std::snprintf(text, sizeof text, fmt, v);
    out += text;
}

void AppendFlags(std::string& out, const uint8_t flags[5]) {
    for (int i = 0; i < 5; ++i) out += flags[i] ? '1' : '0';
}

}  // namespace

// Returns Blank for a line of white space only, and Bad with a message in error for a malformed
// one; out is replaced only once the whole line has passed.
Result AnalyseLine(const char* line, std::string& out, std::string& error) {
    long fields[FieldCount];
    int count = 0;
    const char* p = line;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        // Checked before the next number is read, so fields can't overflow.
        if (count == FieldCount) {
            error = "more than 22 numbers";
            return Result::Bad;
        }
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old ERANGE would spoil this
        // number.
        errno = 0;
        long v = std::strtol(p, &end, 10);
        // The number must end at white space or at the end of the line, so 3x and 2.5 are refused
        // rather than read in part.
        if (end == p || (*end && !std::isspace(static_cast<unsigned char>(*end)))) {
            error = "not a whole number: \"";
            const char* q = p;
            while (*q && !std::isspace(static_cast<unsigned char>(*q)) && q - p < 20) ++q;
            error.append(p, q);
            error += "\"";
            return Result::Bad;
        }
        // An overflowing number is caught before CheckRange, whose message would show strtol's
        // clamped value instead of the one given.
        if (errno == ERANGE || !CheckRange(count, v, error)) {
            if (errno == ERANGE) error = std::string(fieldNames[count]) + " is out of range";
            return Result::Bad;
        }
        fields[count++] = v;
        p = end;
    }
    if (count == 0) return Result::Blank;
    if (count < FieldCount) {
        char text[64];
        std::snprintf(text, sizeof text, "%d numbers, expected 22", count);
        error = text;
        return Result::Bad;
    }

    for (int i = 0; i < 5; ++i) givenDice[i] = static_cast<int16_t>(fields[i]);
    int16_t made = static_cast<int16_t>(fields[5]);
    int16_t left = static_cast<int16_t>(fields[6]);
    int16_t* scores = givenScores;
    for (int i = 0; i < 15; ++i) scores[i] = static_cast<int16_t>(fields[7 + i]);

    // From here on the order and punctuation of the parts form the answer, which must stay the
    // same for lines to compare equal as text.
    out = "S:";
    for (int i = 0; i < 15; ++i) {
        if (i) out += ',';
        Append(out, "%ld", CombinationScore(static_cast<int16_t>(FirstCombination + i), made));
    }
    out += " A:";
    for (int i = 0; i < 15; ++i) {
        out += CombinationAvailable(static_cast<int16_t>(FirstCombination + i)) ? '1' : '0';
    }
    UpperTotalsData upper = UpperTotalsOf(scores);
    Append(out, " U:%ld", upper.complete ? 1 : 0);
    Append(out, ",%ld", upper.sum);
    Append(out, ",%ld", upper.balance);
    Append(out, ",%ld", upper.bonus);
    Append(out, " T:%ld", PlayerTotalOf(scores));
    Append(out, " C:%ld", ChooseCombination(false));
    Append(out, " L:%ld", ChooseCombination(true));
    out += " M:";
    // One entry for each number of missing dice, 1 to 5; a dash means no open row lacks exactly
    // that many.
    for (int16_t n = 1; n <= 5; ++n) {
        if (n > 1) out += ',';
        uint8_t flags[5];
        if (AimCombination(flags, n)) {
            AppendFlags(out, flags);
        } else {
            out += '-';
        }
    }
    ComputerDecisionData d = ComputerDecision(left);
    out += " D:";
    if (d.throwAgain) {
        out += 'T';
        AppendFlags(out, d.flags);
    } else {
        // E is followed by the box to fill, or by 0 when the sheet is full.
        Append(out, "E%ld", d.combination);
    }
    return Result::Done;
}

}  // namespace reference
