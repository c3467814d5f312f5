// The computer player: presses the game table's buttons from idle events.
#pragma once

#include <cstdint>

namespace game {

struct ThrowFacts;

// What the computer does once its dice have landed.
struct ComputerDecisionData {
    bool throwAgain;      // slide the dice by flags and roll again
    int16_t combination;  // otherwise enter this one (0 only if none is open)
    uint8_t flags[5];     // throw flags when throwing again
};

bool ComputerTurnStep();
int16_t ChooseCombination(int seat, bool lastChance);
bool AimCombination(int seat, uint8_t flags[5], int16_t missing);
ComputerDecisionData ComputerDecision(int seat, int16_t rollsLeft);
// The same choices on a given sheet (its open rows, OpenRowsOf) and throw: what the
// seat versions above ask with the seat's sheet and the dice on the table.
int16_t ChooseCombinationOn(uint16_t openRows, const ThrowFacts& t, bool lastChance);
bool AimCombinationOn(uint16_t openRows, const ThrowFacts& t, uint8_t flags[5], int16_t missing);
ComputerDecisionData ComputerDecisionOn(uint16_t openRows, const ThrowFacts& t,
                                        int16_t rollsLeft);
// False, and nothing pressed, when the button is hidden.
bool PressButton(uint16_t id);

// A press the computer queued that the table has not acted on yet. A table that closes
// before it does takes it back: the step goes back to the one the press was made from,
// so what is saved is a step not yet begun, and the press is made again on return.
bool ComputerPressPending();
void ComputerPressTaken();
void TakeBackComputerPress();

// How many presses were refused because the button was hidden (a fault if ever above 0).
uint32_t ComputerPressesRefused();

// The last press time is kept in memory only; a program start clears it.
void ResetComputerPressTime();

// A tap on the dice or Space while a computer seat plays: the rest of its turn, and the
// turns of the computer seats after it up to a person's, run without their waits,
// pointer, presses and animations, with the same results.
void HurryComputerTurn();
bool ComputerTurnHurried();
// The next person's turn (or the game's end, or leaving the table): played normally again.
void EndComputerHurry();

}  // namespace game
