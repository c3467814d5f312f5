// The state of the game table that outlives the form: the turn, the throw flags,
// the undo record and the controls taken when the table closed. Saved with the game.
#pragma once

#include <cstdint>

namespace game {

struct UndoRecordData {
    uint8_t rollUsable;
    uint8_t stopUsable;
    uint8_t nextUsable;
    int16_t combinationId;
    uint8_t reserved;  // the byte between the flags and the id, carried as the file had it
};

struct SavedControlsData {
    uint8_t roll;    // 1006 usable
    uint8_t stop;    // 1007 usable
    uint8_t undo;    // 1009 usable
    uint8_t next;    // 1008 usable
    uint8_t combinations[15];  // 1010..1024 usable
    uint8_t spinning[5];       // dice spinning when the table closed
};

extern uint16_t CurrentPlayer;   // 0..3
extern uint16_t ViewedPlayer;    // 0..3; 4 before the table first opens
extern uint8_t ThrowFlags[5];    // 1 = die selected for the next throw
extern UndoRecordData UndoRecord;
extern SavedControlsData SavedControls;
extern uint8_t GameInProgress;
extern uint32_t ComputerStep;    // 0 roll, 1 spinning, 2 decide, 4 pass

}  // namespace game
