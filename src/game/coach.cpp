/*
 * Answers questions about a turn from a strategy table that is opened on demand and shared by all
 * coaches. Prepare turns a score sheet into a SheetPosition, checks that the position can occur
 * and solves the turn into the coach's own solution. Best, EnterTotal, ThrowTotal and BeginnerMove
 * then read that solution, so they need a Prepare that returned true. The solution leaves out the
 * points already on the sheet, and the totals add them. LevelDecisionOn ties this together for
 * computer seats and turns to ComputerDecisionOn when Prepare refuses.
 */
#include "game/coach.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "game/combinations.h"
#include "game/strategy_table.h"
#include "platform/install_layout.h"
#include "runtime/shell.h"

namespace game {

namespace {

using strategy::Move;

struct TableState {
    strategy::MappedTable table;
    bool tried = false;
};

TableState& State() {
    static TableState state;
    return state;
}

std::string DefaultTablePath() {
    if (runtime::DataDir[0]) return runtime::DataPath(strategy::TableFileName);
    return platform::BuiltInDataDir() + "/" + strategy::TableFileName;
}

// The table's values, or null when there is none.
const strategy::MappedTable* Table() {
    TableState& s = State();
    if (!s.tried) {
        // Set before opening, so a table that fails is tried and reported once, not on every
        // question.
        s.tried = true;
        std::string problem;
        if (!s.table.Open(DefaultTablePath(), problem)) {
            std::fprintf(stderr, "quillomar: strategy table %s: no hints, no expert or beginner seats\n",
                         problem.c_str());
        }
    }
    return s.table.IsOpen() ? &s.table : nullptr;
}

// A well-mixed 64-bit number from a 64-bit one (splitmix64's finaliser).
uint64_t Mix(uint64_t x) {
    // Each step can be undone, so two different inputs never give the same output.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

const char* ComputerLevelName(ComputerLevel level) {
    switch (level) {
        case ComputerLevel::Beginner:
            return "beginner";
        case ComputerLevel::Expert:
            return "expert";
        default:
            return "classic";
    }
}

bool StrategyAvailable() {
    return Table() != nullptr;
}

bool UseStrategyTable(const std::string& path, std::string& problem) {
    TableState& s = State();
    // Keeps Table() from opening the default file later, even when this Open fails.
    s.tried = true;
    return s.table.Open(path, problem);
}

// A coach that is already prepared keeps its solution, because Prepare does not ask for the table
// again while the turn stays the same.
void ForgetStrategyTable() {
    TableState& s = State();
    s.table.Close();
    s.tried = false;
}

// Points and upper sum are gathered in one pass over the boxes, and a refusal leaves out partly
// filled. Lower boxes are checked only for being below -1.
bool PositionOfSheet(const int16_t scores[15], SheetPosition& out, std::string* why) {
    out = SheetPosition{};
    int upperSum = 0;
    for (int b = 0; b < strategy::BoxCount; ++b) {
        int v = scores[b];
        if (v < -1) {
            if (why) *why = "score " + std::to_string(FirstCombination + b) + " is below -1";
            return false;
        }
        if (v == -1) continue;
        out.filled = static_cast<uint16_t>(out.filled | (1u << b));
        if (b < strategy::UpperBoxes) {
            int face = b + 1;
            // For fours, 12 passes, 14 is not a multiple of 4, and 24 is more than five dice can
            // give.
            if (v % face != 0 || v > 5 * face) {
                if (why)
                    *why = "score " + std::to_string(FirstCombination + b) + " is " + std::to_string(v) +
                           ", not a count of " + std::to_string(face) + "s";
                return false;
            }
            upperSum += v;
        }
        out.points += v;
    }
    out.upper = upperSum < strategy::UpperCap ? upperSum : strategy::UpperCap;
    // The bonus counts as soon as the cap is reached, even with upper boxes still open: entries
    // are never negative, so the sum cannot fall back. UpperTotalsOf waits for all six boxes
    // instead.
    if (upperSum >= strategy::UpperCap) out.points += strategy::UpperBonus;
    return true;
}

// The coach owns the solution and reuses it for each turn. The class cannot be copied, so it is
// freed once.
TurnCoach::TurnCoach() : solution_(new strategy::TurnSolution) {}

TurnCoach::~TurnCoach() {
    delete solution_;
}

bool TurnCoach::Prepare(const int16_t scores[15], int rollsInHand, std::string* why) {
    SheetPosition p;
    if (!PositionOfSheet(scores, p, why)) {
        ready_ = false;
        return false;
    }
    // Points are not compared, because the solution does not depend on them: sheets with the same
    // boxes filled and the same capped upper sum share it. The new position is still stored, so
    // that the totals add the right points.
    if (ready_ && p.filled == position_.filled && p.upper == position_.upper &&
        rollsInHand == solution_->rollsInHand) {
        position_ = p;
        return true;
    }
    // From here on solution_ may no longer fit position_, so each refusal below has to leave the
    // coach not ready.
    ready_ = false;
    position_ = p;
    if (p.filled == strategy::AllFilled) {
        if (why) *why = "every box is filled";
        return false;
    }
    const strategy::Layout& layout = strategy::Layout::Get();
    if (!layout.Reachable(p.filled, p.upper, rollsInHand)) {
        if (why) {
            // The roll count is blamed first; if it turns out to be within its range, the message
            // is replaced by one about the upper sum.
            int n = __builtin_popcount(p.filled);
            *why = std::to_string(rollsInHand) + " rolls in the turn, expected 3.." +
                   std::to_string(strategy::MaxRollsInHand(n)) + " with " + std::to_string(n) +
                   " boxes filled";
            if (rollsInHand >= strategy::RollsPerTurn && rollsInHand <= strategy::MaxRollsInHand(n))
                *why = "the upper sum " + std::to_string(p.upper) + " cannot come from these boxes";
        }
        return false;
    }
    const strategy::MappedTable* table = Table();
    if (!table) {
        if (why) *why = "no strategy table";
        return false;
    }
    strategy::SolveTurn(p.filled, p.upper, rollsInHand, *table, *solution_);
    // The few pages read are given back: looking at positions never adds to our memory.
    table->ReleasePages();
    ready_ = true;
    return true;
}

// With 120 points on the sheet and 110.5 expected from the rest, the total is 230.5.
double TurnCoach::StartTotal() const {
    return position_.points + static_cast<double>(solution_->start);
}

Move TurnCoach::Best(const int16_t dice[5], int made, int left) const {
    return strategy::BestMove(*solution_, dice, made, left);
}

double TurnCoach::EnterTotal(int box, const int16_t dice[5], int made, int left) const {
    return position_.points + static_cast<double>(strategy::EnterValue(*solution_, box, dice, made, left));
}

double TurnCoach::ThrowTotal(const int16_t dice[5], const uint8_t flags[5], int left) const {
    return position_.points + static_cast<double>(strategy::ThrowValue(*solution_, dice, flags, left));
}

Move BeginnerMove(const TurnCoach& coach, const int16_t scores[15], const int16_t dice[5], int made,
                  int left, uint64_t salt) {
    // How a newcomer plays, in points of the exact values.
    // Tuned so that the beginner's mean is about 230 (classic 277, best 381).
    constexpr double BelowParBlindness = 1.0;  // an upper entry below three dice seems fine
    constexpr double ThrowEagerness = 4.0;     // throwing again seems worth this much
    constexpr double GeneralHope = 3.0;        // per die kept of one face while General is open
    constexpr double Carelessness = 4.0;       // a move seeming this much worse is e^-1 as likely

    // Room for an entry in each box and for the 32 ways to choose among five dice.
    Move moves[strategy::BoxCount + 32];
    int n = strategy::AllMoves(coach.Solution(), dice, made, left, moves);
    bool generalOpen = scores[14] == -1;
    double seems[strategy::BoxCount + 32];
    double best = -1e30;
    for (int i = 0; i < n; ++i) {
        const Move& m = moves[i];
        double v = m.value;
        if (m.enter) {
            if (m.box < strategy::UpperBoxes) {
                int face = m.box + 1, k = 0;
                for (int d = 0; d < 5; ++d) k += dice[d] == face;
                // Adds the shortfall to three dice: entering a single four seems 2 * 4 = 8 points
                // better than it is.
                if (k < 3) v += BelowParBlindness * (3 - k) * face;
            }
        } else {
            v += ThrowEagerness;
            if (generalOpen) {
                int kept = 0, face = 0;
                bool oneFace = true;
                for (int d = 0; d < 5; ++d) {
                    if (m.flags[d]) continue;
                    // Each kept die is compared with the one kept before it; the first has nothing
                    // to be compared with.
                    if (kept && dice[d] != face) oneFace = false;
                    face = dice[d];
                    ++kept;
                }
                // Keeping a pair seems 6 points better, keeping four alike 12.
                if (oneFace && kept >= 2) v += GeneralHope * kept;
            }
        }
        seems[i] = v;
        if (v > best) best = v;
    }
    double weights[strategy::BoxCount + 32], sum = 0;
    for (int i = 0; i < n; ++i) {
        // The best-seeming move weighs 1, one that seems 4 points worse about 0.37, one 8 points
        // worse about 0.14. Measuring from best keeps the exponent at or below zero, so exp cannot
        // overflow.
        weights[i] = std::exp((seems[i] - best) / Carelessness);
        sum += weights[i];
    }
    // The pick is repeatable: the same salt, dice, roll counts and filled boxes give the same key.
    // Each part has its own bits below the salt: 3 for a die, 6 for each roll count and 16 for the
    // boxes.
    uint64_t key = salt;
    for (int d = 0; d < 5; ++d) key = key * 8 + static_cast<uint64_t>(dice[d]);
    key = key * 64 + static_cast<uint64_t>(made & 63);
    key = key * 64 + static_cast<uint64_t>(left & 63);
    key = key * 65536 + coach.Position().filled;
    // The top 53 bits divided by 2^53 give a number from 0 up to but not including 1, which is
    // then stretched over the sum of the weights.
    double pick = static_cast<double>(Mix(key) >> 11) / 9007199254740992.0 * sum;
    for (int i = 0; i < n; ++i) {
        pick -= weights[i];
        if (pick < 0) return moves[i];
    }
    // Rounding can leave pick at or just above zero after the last weight, and the last move is
    // then taken. There must be at least one move.
    return moves[n - 1];
}

ComputerDecisionData LevelDecisionOn(ComputerLevel level, TurnCoach& coach, const int16_t scores[15],
                                     const int16_t dice[5], int made, int left, uint64_t salt) {
    // The classic level never touches the coach, because the test stops before Prepare. A full
    // sheet or a position that cannot occur ends up here too, not only a missing table.
    if (level == ComputerLevel::Classic || !coach.Prepare(scores, made + left)) {
        ThrowFacts scratch;
        return ComputerDecisionOn(OpenRowsOf(scores), FactsOfThrow(dice, scratch), static_cast<int16_t>(left));
    }
    Move m = level == ComputerLevel::Expert ? coach.Best(dice, made, left)
                                            : BeginnerMove(coach, scores, dice, made, left, salt);
    // An entry leaves the flags at 1 and a throw leaves the combination at 0; throwAgain tells
    // which of the two counts.
    ComputerDecisionData d{!m.enter, 0, {1, 1, 1, 1, 1}};
    if (m.enter) {
        d.combination = static_cast<int16_t>(FirstCombination + m.box);
    } else {
        std::memcpy(d.flags, m.flags, 5);
    }
    return d;
}

}  // namespace game
