// The best strategy of the game's rules: the expected points still to come from every
// position at the start of a turn, and the exact solve of one turn from those values.
//
// A turn-start position is the set of filled boxes, the upper sum capped at 63 (all
// that matters for the bonus) and the rolls in hand. This file depends on nothing else
// of the game, so that the table's maker (tools/solver, always built optimised) and the
// game compile the very same arithmetic; the rules it scores by are checked against the
// game's own scoring by a test.
//
// The arithmetic is float in a fixed order (no contraction into fused operations), so the
// same inputs give the same bits on every machine and build type.
#pragma once

#include <cstddef>
#include <cstdint>

namespace game::strategy {

constexpr int BoxCount = 15;
constexpr int UpperBoxes = 6;
constexpr int UpperCap = 63;  // an upper sum of 63 or more wins the bonus
constexpr int UpperBonus = 50;
constexpr int RollsPerTurn = 3;
constexpr uint16_t AllFilled = (1u << BoxCount) - 1;
// Rolls in hand at a turn's start with n boxes filled: 3 .. 3 + 2n (every turn adds three
// and uses at least one).
constexpr int MaxRollsInHand(int filled) { return RollsPerTurn + 2 * filled; }
constexpr int MaxRolls = MaxRollsInHand(BoxCount);  // 33

// Multisets of dice: 0..5 dice, 462 in all. Sets of kept dice (0..4 dice) come first
// (indexes 0..209), the 252 throws of five dice after them (210..461).
constexpr int KeepCount = 210;
constexpr int ThrowCount = 252;
constexpr int MultisetCount = KeepCount + ThrowCount;

// The multiset index of five dice values 1..6 (any order).
int ThrowIndex(const int16_t dice[5]);
// The multiset index of the dice whose flag is 0 (kept).
int KeptIndex(const int16_t dice[5], const uint8_t throwFlags[5]);
// How many dice of each face (1..6 at [0..5]) a multiset holds.
void MultisetCounts(int index, uint8_t counts[6]);

// The points entering box b (0..14) gives for a throw (multiset index), on the first roll
// of the turn or on a later one.
int BoxPoints(int box, int throwIndex, bool firstRoll);

// Which upper sums (capped) the filled upper boxes (bits 0..5 of a filled set) can add up
// to: bit u set when u is reachable.
uint64_t ReachableUpperSums(uint16_t filled);

// Where each reachable turn-start position with a box open has its value (24,333,376 of
// them): the slots of one filled set,
// upper sum by upper sum (reachable ones only), rolls in hand 3 .. 3 + 2n within each.
class Layout {
public:
    static const Layout& Get();
    size_t SlotCount() const { return total_; }
    bool Reachable(uint16_t filled, int upper, int rollsInHand) const;
    // The slot of a reachable position (Reachable first).
    size_t Slot(uint16_t filled, int upper, int rollsInHand) const;
    // The slots of one filled set: [FirstSlot, EndSlot).
    size_t FirstSlot(uint16_t filled) const { return first_[filled]; }
    size_t EndSlot(uint16_t filled) const { return first_[filled + 1u]; }

private:
    Layout();
    uint32_t first_[AllFilled + 2];
    uint64_t reach_[64];
    size_t total_ = 0;
};

// What the next turn's positions are worth, as the turn solve needs them.
class FutureValues {
public:
    virtual ~FutureValues() = default;
    // A reachable position with at least one box open.
    virtual float Value(uint16_t filled, int upper, int rollsInHand) const = 0;
    // The turn solve has read every value of this filled set it needs.
    virtual void Done(uint16_t /*filled*/) const {}
};

// One turn solved exactly: every keep and every entry of the turn, for any dice and any
// rolls left up to the rolls in hand the turn started with.
struct TurnSolution {
    uint16_t filled = 0;
    int upper = 0;
    int rollsInHand = 0;  // the turn's rolls at its start
    uint8_t open[BoxCount];
    int openCount = 0;
    // What entering box b adds after its points with r rolls left: the bonus it wins and
    // the next turn's value; upper boxes by how many dice show their face.
    float after[BoxCount][6][MaxRolls];
    // keep[r][k]: keeping set k and throwing the rest, with r rolls left after that throw.
    float keep[MaxRolls][KeepCount];
    // The best keep inside each set (the set itself or one of its subsets), per r.
    float bestKeep[MaxRolls][KeepCount];
    float start;  // the turn's value before its first roll
};

// Solves the turn of (filled, upper) with the rolls in hand; the position must be
// reachable and have a box open.
void SolveTurn(uint16_t filled, int upper, int rollsInHand, const FutureValues& future,
               TurnSolution& out);

// The solver's step: the values of every rolls in hand 3 .. 3 + 2n of (filled, upper)
// into values[R - 3]. Scratch is a TurnSolution of the caller's (large).
void SolvePositions(uint16_t filled, int upper, const FutureValues& future, TurnSolution& scratch,
                    float* values);

// A move after a landing: enter a box, or throw the dice flagged 1 again.
struct Move {
    bool enter = true;
    int box = 0;           // 0..14 when entering
    uint8_t flags[5] = {};  // throw flags when throwing
    float value = 0;       // expected points still to come from here (the points it enters included)
};

// The value of entering box b with these dice (made: rolls made in this turn, 1 = first
// roll) and r rolls left.
float EnterValue(const TurnSolution& s, int box, const int16_t dice[5], int made, int left);
// The value of throwing the flagged dice again (left >= 1, at least one flag set).
float ThrowValue(const TurnSolution& s, const int16_t dice[5], const uint8_t flags[5], int left);
// The best move; ties go to entering (the lowest box first), then to the first keep found.
Move BestMove(const TurnSolution& s, const int16_t dice[5], int made, int left);

// Every distinct move of a landing (entries of every open box, then every distinct keep
// while rolls are left), with its value. Returns how many (at most 15 + 31).
int AllMoves(const TurnSolution& s, const int16_t dice[5], int made, int left, Move* out);

// A table value of the file: 0.1 point steps.
constexpr float StepsPerPoint = 10.0f;
inline uint16_t QuantiseValue(float v) {
    float q = v * StepsPerPoint + 0.5f;
    if (q < 0) q = 0;
    if (q > 65535.0f) q = 65535.0f;
    return static_cast<uint16_t>(q);
}
inline float TableValue(uint16_t q) { return static_cast<float>(q) / StepsPerPoint; }

}  // namespace game::strategy
