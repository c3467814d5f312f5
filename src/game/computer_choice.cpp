// The computer player's choices: which combination to enter and which dice to throw.
#include "game/combinations.h"
#include "game/computer.h"
#include "persist/seats.h"

namespace game {

namespace {

bool IsOpen(int seat, int16_t id) {
    if (seat < 0 || seat >= persist::SeatCount) return false;
    return persist::Seats[seat].scores[id - FirstCombination] == -1;
}

int16_t MatchRow(const CombinationRow& row, int16_t* result) {
    int16_t dice[5];
    CurrentDice(dice);
    return MaskMatch(row.mask, 5, dice, result, 5);
}

}  // namespace

int16_t ChooseCombination(int seat, bool lastChance) {
    int16_t candidate = 0;
    int candidateRow = -1;
    for (int r = 0; r < CombinationCount; ++r) {
        const CombinationRow& row = CombinationTable[r];
        if (MatchRow(row, nullptr) == row.required && IsOpen(seat, row.id)) {
            candidate = row.id;
            candidateRow = r;
            break;
        }
    }

    if (lastChance) {
        if (candidate != 0) return candidate;
        for (int r = CombinationCount - 1; r >= 0; --r) {
            if (IsOpen(seat, CombinationTable[r].id)) return CombinationTable[r].id;
        }
        return 0;
    }

    if (IsSafeCombination(candidate)) return candidate;

    // A loose combination is only worth taking while it is among the first 40 percent
    // of the rows still open.
    int open = 0;
    for (int r = 0; r < CombinationCount; ++r) {
        if (IsOpen(seat, CombinationTable[r].id)) ++open;
    }
    int limit = open * 40 / 100;
    if (limit == 0) limit = 1;
    int count = 0;
    for (int r = 0; r < CombinationCount; ++r) {
        if (IsOpen(seat, CombinationTable[r].id)) ++count;
        if (count > limit) return 0;
        if (r == candidateRow) return candidate;
    }
    return 0;
}

bool AimCombination(int seat, uint8_t flags[5], int16_t missing) {
    for (int i = 0; i < 5; ++i) flags[i] = 1;
    for (int r = 0; r < CombinationCount; ++r) {
        const CombinationRow& row = CombinationTable[r];
        int16_t result[5];
        int16_t matched = MatchRow(row, result);
        if (row.required - matched == missing && IsOpen(seat, row.id)) {
            for (int i = 0; i < 5; ++i) {
                if (result[i] == Consumed) flags[i] = 0;
            }
            return true;
        }
    }
    return false;
}

ComputerDecisionData ComputerDecision(int seat, int16_t rollsLeft) {
    ComputerDecisionData d{false, ChooseCombination(seat, false), {1, 1, 1, 1, 1}};
    if (d.combination != 0) return d;
    bool aimed = false;
    for (int16_t n = 1; n <= 5 && !aimed; ++n) aimed = AimCombination(seat, d.flags, n);
    if (aimed && rollsLeft > 0) {
        d.throwAgain = true;
        return d;
    }
    d.combination = ChooseCombination(seat, true);
    return d;
}

}  // namespace game
