/*
 * Defines the table's shared variables with their starting values: no game running and all five
 * dice selected.
 */
#include "game/table_state.h"

namespace game {

uint16_t CurrentPlayer = 0;
uint16_t ViewedPlayer = 4;
uint8_t ThrowFlags[5] = {1, 1, 1, 1, 1};
UndoRecordData UndoRecord = {0, 0, 0, 0, 0};
SavedControlsData SavedControls = {1, 0, 0, 0, {}, {}};
uint8_t GameInProgress = 0;
uint32_t ComputerStep = 0;

}  // namespace game
