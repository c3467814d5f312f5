/*
 * Keeps one flag telling whether the keys are open: opening sets it, closing clears it, and
 * suspending leaves it unchanged.
 */
#include "platform/game_keys.h"

#include <SDL.h>

namespace platform {
namespace {

bool keysOpen = false;

}  // namespace

bool OpenGameKeys() {
    keysOpen = true;
    return true;
}

GameKeyList GetDefaultKeys() {
    return {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN};
}

void SuspendGameKeys() {}

void CloseGameKeys() {
    keysOpen = false;
}

bool GameKeysOpen() {
    return keysOpen;
}

}  // namespace platform
