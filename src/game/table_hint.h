// The hint at the game table: on a person's turn after a landing, the Hint button (and the
// key H) shows the best move of the strategy table: the dice to throw again marked on the
// dice, or the combination to enter outlined, with the expected final total under best
// play, and what the person's own choice (the highlighted combination, or the dice set to
// throw) is expected to end with. The marks stay until the next tap or key.
#pragma once

#include <cstdint>

namespace game {

constexpr uint16_t HintButton = 1099;
constexpr uint16_t HintReadout = 1037;

// Whether the hint can be asked for now.
bool TableHintOffered();
// Shows or hides the Hint button as TableHintOffered says (drawn only when it changes).
void UpdateHintButton();
// Shows the hint of the position on the table.
void ShowTableHint();
// Takes the hint's marks off the screen (before the table acts on any input).
void ClearTableHint();

// The coach's count of a person's moves, asked just before the move is made: what it is
// expected to give away against the best move (persist::AddSeatGivenAway).
void CountPersonKeep();                 // Roll again with the throw flags
void CountPersonEntry(uint16_t id);     // entering combination id
// The coach's report under the results: each person's points given away and hints.
void DrawCoachReport();

}  // namespace game
