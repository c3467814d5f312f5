// The coach: the best strategy's table as the game, the computer levels and the rules
// checker ask it. A turn is solved exactly once from the table and then answers every
// question of that turn (the best move, what any entry or keep is expected to end with).
#pragma once

#include <cstdint>
#include <string>

#include "game/computer.h"
#include "game/strategy.h"

namespace game {

// How a computer seat decides: the classic player the game always had, the best
// strategy, or a newcomer's play.
enum class ComputerLevel : uint8_t { Classic = 0, Beginner = 1, Expert = 2 };
constexpr int ComputerLevelCount = 3;
const char* ComputerLevelName(ComputerLevel level);

// The table of the data folder ("strategy"), mapped and checked on first use; false when
// it is missing or damaged (said once on standard error), and hints and the levels that
// need it are then unavailable.
bool StrategyAvailable();
// Uses the table of this file instead (the rules checker's --table); false with a reason.
bool UseStrategyTable(const std::string& path, std::string& problem);
// The table of the data folder is looked for again on the next question (tests).
void ForgetStrategyTable();

// A score sheet as the strategy sees it.
struct SheetPosition {
    uint16_t filled = 0;
    int upper = 0;   // capped at 63
    int points = 0;  // on the sheet now: upper sum, lower sum and a bonus already won
};
// False when the sheet cannot come from the game's rules (an upper score that is not a
// multiple of its face or above five of it, a score below -1), with a reason.
bool PositionOfSheet(const int16_t scores[15], SheetPosition& out, std::string* why = nullptr);

// A turn of a sheet solved from the table (solved again only for another turn).
class TurnCoach {
public:
    // rollsInHand: the rolls the turn began with (rolls made + rolls left). False (and
    // nothing solved) without a table, for a full sheet or an unreachable position.
    bool Prepare(const int16_t scores[15], int rollsInHand, std::string* why = nullptr);
    bool Ready() const { return ready_; }
    const SheetPosition& Position() const { return position_; }
    const strategy::TurnSolution& Solution() const { return *solution_; }
    // Expected final totals of the sheet (the points on it included).
    double StartTotal() const;
    strategy::Move Best(const int16_t dice[5], int made, int left) const;
    double EnterTotal(int box, const int16_t dice[5], int made, int left) const;
    double ThrowTotal(const int16_t dice[5], const uint8_t flags[5], int left) const;

    TurnCoach();
    ~TurnCoach();
    TurnCoach(const TurnCoach&) = delete;
    TurnCoach& operator=(const TurnCoach&) = delete;

private:
    bool ready_ = false;
    SheetPosition position_;
    strategy::TurnSolution* solution_;
};

// A newcomer's move: the exact values of every move, bent by a newcomer's habits (going
// for General, not minding the upper bonus, throwing again while rolls are left), and one
// picked with a chance that falls with how much it seems to cost. salt varies the pick.
strategy::Move BeginnerMove(const TurnCoach& coach, const int16_t scores[15], const int16_t dice[5],
                            int made, int left, uint64_t salt);

// What a computer seat of this level does once its dice have landed (made: rolls made in
// the turn, left: rolls left). The classic level is the classic player's own decision; the
// others fall back to it when the table is unavailable.
ComputerDecisionData LevelDecisionOn(ComputerLevel level, TurnCoach& coach, const int16_t scores[15],
                                     const int16_t dice[5], int made, int left, uint64_t salt);

}  // namespace game
