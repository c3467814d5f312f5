// The on-screen keyboard of the player setup: its keys, its four states and the pressed look.
#pragma once

#include <cstdint>

#include "runtime/event.h"

struct SDL_Surface;

namespace game {

constexpr int KeyCount = 55;
constexpr int16_t KeyboardX = 0;
constexpr int16_t KeyboardY = 234;
constexpr uint16_t KeyboardWidth = 240;
constexpr uint16_t KeyboardHeight = 86;
constexpr uint16_t KeyboardImageFile = 17;
constexpr uint16_t KeyClickSound = 87;

// Codes below 6 are control keys.
constexpr uint8_t KeyCapsLock = 3;
constexpr uint8_t KeyAlphabet = 4;
constexpr uint8_t KeyShift = 5;
constexpr uint8_t KeyBackspace = 8;
constexpr uint8_t KeyEnter = 10;

// Edges relative to the keyboard; a point belongs to a key when it lies strictly
// inside all four.
struct KeyDefinition {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint8_t codes[4];  // per state: Latin, Latin shifted, alternate, alternate shifted
};

extern const KeyDefinition KeyTable[KeyCount];

struct KeyRectangle {
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
};

// Where each state's normal and pressed pictures lie in the keyboard image.
struct KeyboardPicture {
    int16_t normalX;
    int16_t normalY;
    int16_t pressedX;
    int16_t pressedY;
};

extern const KeyboardPicture KeyboardPictures[4];

struct KeyboardStateData {
    int16_t x;
    int16_t y;
    uint8_t alphabet;  // 0 Latin, 1 alternate
    uint8_t shift;
    uint8_t latch;  // shift taken for the next character only
};

extern KeyboardStateData Keyboard;

// 2 x alphabet + shift.
int KeyboardStateIndex();

struct KeyHit {
    int key;            // index into KeyTable, -1 for none
    KeyRectangle rect;  // on the screen
    uint8_t code;       // for the current state; 0 for none
};

KeyHit KeyAt(int x, int y);

// Shows the key pressed while the pen stays on it; true when the pen is lifted on it.
bool TrackKey(const KeyRectangle* rects, int rectCount, SDL_Surface* image,
              const KeyboardPicture& picture);

void PressModifier(uint8_t code);

// Places the keyboard and clears alphabet, shift and latch; loads the image on
// first use and draws the plain picture.
void ResetKeyboard(int16_t x, int16_t y);

// A pen-down on the setup form: finds the key, tracks it and types or changes state.
void KeyboardPenDown(const runtime::Event& event);

// Draws the current state's normal picture.
void DrawKeyboard();

}  // namespace game
