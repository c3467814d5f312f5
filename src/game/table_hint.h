// The hint at the game table: on a person's turn after a landing, the Hint button (and the
// key H) shows the best move of the strategy table: the dice to throw again marked on the
// dice, or the combination to enter outlined, with the expected final total under best
// play, and what the person's own choice (the highlighted combination, or the dice set to
// throw) is expected to end with. The marks stay until the next tap or key.
#pragma once

#include <cstdint>

namespace game {

constexpr uint16_t HintButton = 1099;
constexpr uint16_t HintReadout = 1036;

// Whether the hint can be asked for now.
bool TableHintOffered();
// Shows or hides the Hint button as TableHintOffered says (drawn only when it changes).
void UpdateHintButton();
// Shows the hint of the position on the table.
void ShowTableHint();
// Takes the hint's marks off the screen (before the table acts on any input).
void ClearTableHint();

}  // namespace game
