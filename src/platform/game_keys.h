// Game keys: the device's hardware buttons, which here are the arrow keys and Return.
#pragma once

#include <cstdint>

namespace platform {

struct GameKeyList {
    uint16_t up;
    uint16_t down;
    uint16_t left;
    uint16_t right;
    uint16_t action;
};

// Takes the buttons for the game; false when they cannot be had.
bool OpenGameKeys();

// The key codes of the buttons in the normal (portrait) orientation:
// SDL key symbols 273, 274, 276, 275 and 13.
GameKeyList GetDefaultKeys();

// Gives the buttons back to the system for a while, and for good.
void SuspendGameKeys();
void CloseGameKeys();

bool GameKeysOpen();

}  // namespace platform
