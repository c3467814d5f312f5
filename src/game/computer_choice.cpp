// The computer player's choices: which combination to enter and which dice to throw.
// They read only a score sheet and the facts of a throw, so that the game, the rules
// checker and the simulated games ask the very same questions.
#include "game/coach.h"
#include "game/combinations.h"
#include "game/computer.h"
#include "persist/levels.h"
#include "persist/seats.h"

namespace game {

namespace {

// A seat outside the table reads as a sheet with nothing open.
uint16_t SeatOpenRows(int seat) {
    if (seat < 0 || seat >= persist::SeatCount) return 0;
    return OpenRowsOf(persist::Seats[seat].scores);
}

int LowestRow(uint16_t rows) {
    return __builtin_ctz(rows);
}

int HighestRow(uint16_t rows) {
    return 31 - __builtin_clz(rows);
}

// Bits set in a row mask, without a library call on machines lacking the instruction.
int RowCount(unsigned rows) {
    rows = rows - ((rows >> 1) & 0x5555u);
    rows = (rows & 0x3333u) + ((rows >> 2) & 0x3333u);
    rows = (rows + (rows >> 4)) & 0x0F0Fu;
    return static_cast<int>((rows + (rows >> 8)) & 0x1Fu);
}

}  // namespace

// The rows are walked in the table's order of preference; as bit masks, "the first
// row that ..." is the lowest bit set.
int16_t ChooseCombinationOn(uint16_t openRows, const ThrowFacts& t, bool lastChance) {
    uint16_t candidates = static_cast<uint16_t>(t.completeRows & openRows);
    if (lastChance) {
        if (candidates) return CombinationTable[LowestRow(candidates)].id;
        // Otherwise the last open row: walked back from Chance.
        return openRows ? CombinationTable[HighestRow(openRows)].id : 0;
    }
    if (!candidates) return 0;
    int row = LowestRow(candidates);
    if (SafeRows() >> row & 1u) return CombinationTable[row].id;

    // A loose combination is only worth taking while it is among the first 40 percent
    // of the rows still open.
    int limit = RowCount(openRows) * 40 / 100;
    if (limit == 0) limit = 1;
    int upToRow = RowCount(openRows & ((2u << row) - 1u));
    return upToRow > limit ? 0 : CombinationTable[row].id;
}

bool AimCombinationOn(uint16_t openRows, const ThrowFacts& t, uint8_t flags[5], int16_t missing) {
    uint16_t rows = 0;
    if (missing >= 1 && missing <= 5) rows = static_cast<uint16_t>(t.missingRows[missing] & openRows);
    if (!rows) {
        for (int i = 0; i < 5; ++i) flags[i] = 1;
        return false;
    }
    uint8_t taken = t.rowConsumed[LowestRow(rows)];
    for (int i = 0; i < 5; ++i) flags[i] = (taken >> i & 1u) ? 0 : 1;
    return true;
}

ComputerDecisionData ComputerDecisionOn(uint16_t openRows, const ThrowFacts& t,
                                        int16_t rollsLeft) {
    ComputerDecisionData d{false, ChooseCombinationOn(openRows, t, false), {1, 1, 1, 1, 1}};
    if (d.combination != 0) return d;
    bool aimed = false;
    for (int16_t n = 1; n <= 5 && !aimed; ++n) aimed = AimCombinationOn(openRows, t, d.flags, n);
    if (aimed && rollsLeft > 0) {
        d.throwAgain = true;
        return d;
    }
    d.combination = ChooseCombinationOn(openRows, t, true);
    return d;
}

int16_t ChooseCombination(int seat, bool lastChance) {
    ThrowFacts scratch;
    return ChooseCombinationOn(SeatOpenRows(seat), FactsOfCurrentDice(scratch), lastChance);
}

bool AimCombination(int seat, uint8_t flags[5], int16_t missing) {
    ThrowFacts scratch;
    return AimCombinationOn(SeatOpenRows(seat), FactsOfCurrentDice(scratch), flags, missing);
}

ComputerDecisionData ComputerDecision(int seat, int16_t rollsLeft) {
    ComputerLevel level = static_cast<ComputerLevel>(persist::GetSeatLevel(seat));
    if (level != ComputerLevel::Classic && seat >= 0 && seat < persist::SeatCount) {
        // The expert and the beginner decide from the strategy table (the classic player
        // when it is unavailable); the presses that follow are the same.
        static TurnCoach coach;
        int16_t dice[5];
        CurrentDice(dice);
        const persist::PlayerRecord& s = persist::Seats[seat];
        return LevelDecisionOn(level, coach, s.scores, dice, s.rollsMade, rollsLeft, static_cast<uint64_t>(seat));
    }
    ThrowFacts scratch;
    return ComputerDecisionOn(SeatOpenRows(seat), FactsOfCurrentDice(scratch), rollsLeft);
}

}  // namespace game
