/*
 * Draws the on-screen keyboard and turns pen presses on it into key events. KeyboardPenDown finds
 * the key under the pen, follows the pen in a blocking loop until it rises, and then either
 * selects the start control or pushes the key's code and lets PressModifier update the state. The
 * shared Keyboard state gives the position and chooses both the code a key yields and the picture
 * drawn. ResetKeyboard has to run first, because it loads the image that the drawing needs.
 */
#include "game/keyboard.h"

#include <algorithm>

#include "audio/sound.h"
#include "platform/script.h"
#include "runtime/event_queue.h"
#include "runtime/forms.h"
#include "runtime/shell.h"
#include "screen/controls.h"
#include "screen/draw.h"
#include "screen/image.h"

namespace game {

namespace {

// Same number as SetupStartButton of the player setup; Enter acts by selecting this control.
constexpr uint16_t StartButton = 1201;
constexpr uint32_t TrackPause = 10;

// Stays null until ResetKeyboard loads it, and is then kept for later resets. The drawing
// functions here do nothing while it is null.
SDL_Surface* keyboardImage = nullptr;

// The two parts of the L-shaped Enter key, relative to the keyboard.
constexpr KeyRectangle EnterParts[2] = {{205, 51, 35, 17}, {216, 34, 24, 17}};

// Left and top edges count as inside, right and bottom do not. KeyAt is stricter and leaves out
// all four edges, so a pen that has found a key may slide onto its left or top edge and still be
// on it.
bool InsideAny(const KeyRectangle* rects, int count, int16_t x, int16_t y) {
    for (int i = 0; i < count; ++i) {
        const KeyRectangle& r = rects[i];
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    }
    return false;
}

// Repaints the given screen rectangles from the keyboard picture whose top left corner in the
// image is pictureX, pictureY.
void DrawKeyRects(const KeyRectangle* rects, int count, SDL_Surface* image, int16_t pictureX,
                  int16_t pictureY) {
    // The box below starts from rects[0], so an empty list must leave here.
    if (image == nullptr || count < 1) return;
    int left = rects[0].x, top = rects[0].y;
    int right = left + rects[0].width, bottom = top + rects[0].height;
    for (int i = 0; i < count; ++i) {
        const KeyRectangle& r = rects[i];
        left = std::min<int>(left, r.x);
        top = std::min<int>(top, r.y);
        right = std::max<int>(right, r.x + r.width);
        bottom = std::max<int>(bottom, r.y + r.height);
    }
    // One box around all the parts makes them change in a single batch. For Enter with the
    // keyboard at 0, 234 the parts cover x 205 to 240 and y 268 to 302, a box of 35 by 34.
    SDL_Rect box =
        SDL_Rect{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
    screen::BeginDrawBatch(box);
    for (int i = 0; i < count; ++i) {
        const KeyRectangle& r = rects[i];
        // The rectangles are in screen coordinates; taking off the keyboard's origin gives the
        // place within the picture. Key 1 at screen 17, 234, pressed in state 0, is copied from
        // 17, 86 in the image.
        screen::BlitPart(int16_t(pictureX + r.x - Keyboard.x), int16_t(pictureY + r.y - Keyboard.y),
                         r.width, r.height, r.x, r.y, image);
    }
    screen::EndDrawBatch();
}

}  // namespace

// Neighbours in a row overlap by one pixel on purpose of the strict test in KeyAt: key 0 takes x 1
// to 17 and key 1 takes 18 to 34, with no gap between them.
const KeyDefinition KeyTable[KeyCount] = {
    {0, 0, 18, 18, {0x60, 0x7E, 0xFD, 0xDD}},      // 0
    {17, 0, 35, 18, {0x31, 0x21, 0xBF, 0xBF}},     // 1
    {34, 0, 52, 18, {0x32, 0x40, 0xA1, 0xA1}},     // 2
    {51, 0, 69, 18, {0x33, 0x23, 0x9C, 0x8C}},     // 3
    {68, 0, 86, 18, {0x34, 0x24, 0x80, 0x80}},     // 4
    {85, 0, 103, 18, {0x35, 0x25, 0xA3, 0xA3}},    // 5
    {102, 0, 120, 18, {0x36, 0x5E, 0xA5, 0xA5}},   // 6
    {119, 0, 137, 18, {0x37, 0x26, 0xA7, 0xA7}},   // 7
    {136, 0, 154, 18, {0x38, 0x2A, 0xBA, 0xBA}},   // 8
    {153, 0, 171, 18, {0x39, 0x28, 0xB1, 0xB1}},   // 9
    {170, 0, 188, 18, {0x30, 0x29, 0xB5, 0xB5}},   // 10
    {187, 0, 205, 18, {0x2D, 0x5F, 0x2D, 0x5F}},   // 11
    {204, 0, 222, 18, {0x3D, 0x2B, 0x3D, 0x2B}},   // 12
    {221, 0, 240, 18, {0x08, 0x08, 0x08, 0x08}},   // 13
    {0, 17, 24, 35, {0x5C, 0x7C, 0xF8, 0xD8}},     // 14
    {23, 17, 41, 35, {0x71, 0x51, 0xE0, 0xC0}},    // 15
    {40, 17, 58, 35, {0x77, 0x57, 0xE1, 0xC1}},    // 16
    {57, 17, 75, 35, {0x65, 0x45, 0xE2, 0xC2}},    // 17
    {74, 17, 92, 35, {0x72, 0x52, 0xE3, 0xC3}},    // 18
    {91, 17, 109, 35, {0x74, 0x54, 0xE4, 0xC4}},   // 19
    {108, 17, 126, 35, {0x79, 0x59, 0xE5, 0xC5}},  // 20
    {125, 17, 143, 35, {0x75, 0x55, 0xE6, 0xC6}},  // 21
    {142, 17, 160, 35, {0x69, 0x49, 0xE7, 0xC7}},  // 22
    {159, 17, 177, 35, {0x6F, 0x4F, 0xF0, 0xD0}},  // 23
    {176, 17, 194, 35, {0x70, 0x50, 0xF1, 0xD1}},  // 24
    {193, 17, 217, 35, {0x5B, 0x7B, 0x5B, 0x7B}},  // 25
    {216, 17, 240, 35, {0x5D, 0x7D, 0x5D, 0x7D}},  // 26
    {0, 34, 30, 51, {0x03, 0x03, 0x03, 0x03}},     // 27
    {29, 34, 47, 51, {0x61, 0x41, 0xE8, 0xC8}},    // 28
    {46, 34, 64, 51, {0x73, 0x53, 0xE9, 0xC9}},    // 29
    {63, 34, 81, 51, {0x64, 0x44, 0xEA, 0xCA}},    // 30
    {80, 34, 98, 51, {0x66, 0x46, 0xEB, 0xCB}},    // 31
    {97, 34, 115, 51, {0x67, 0x47, 0xEC, 0xCC}},   // 32
    {114, 34, 132, 51, {0x68, 0x48, 0xED, 0xCD}},  // 33
    {131, 34, 149, 51, {0x6A, 0x4A, 0xEE, 0xCE}},  // 34
    {148, 34, 166, 51, {0x6B, 0x4B, 0xEF, 0xCF}},  // 35
    {165, 34, 183, 51, {0x6C, 0x4C, 0xFE, 0xDE}},  // 36
    {182, 34, 200, 51, {0x3B, 0x3A, 0x3B, 0x3A}},  // 37
    {199, 34, 217, 51, {0x27, 0x22, 0x27, 0x22}},  // 38
    {216, 34, 240, 52, {0x0A, 0x0A, 0x0A, 0x0A}},  // 39
    {0, 51, 36, 68, {0x05, 0x05, 0x05, 0x05}},     // 40
    {35, 51, 53, 68, {0x7A, 0x5A, 0xF2, 0xD2}},    // 41
    {52, 51, 70, 68, {0x78, 0x58, 0xF3, 0xD3}},    // 42
    {69, 51, 87, 68, {0x63, 0x43, 0xF4, 0xD4}},    // 43
    {86, 51, 104, 68, {0x76, 0x56, 0xF5, 0xD5}},   // 44
    {103, 51, 121, 68, {0x62, 0x42, 0xF6, 0xD6}},  // 45
    {120, 51, 138, 68, {0x6E, 0x4E, 0xF9, 0xD9}},  // 46
    {137, 51, 155, 68, {0x6D, 0x4D, 0xFA, 0xDA}},  // 47
    {154, 51, 172, 68, {0x2C, 0x3C, 0xFB, 0xDB}},  // 48
    {171, 51, 189, 68, {0x2E, 0x3E, 0xFC, 0xDC}},  // 49
    {188, 51, 206, 68, {0x2F, 0x3F, 0x2F, 0x3F}},  // 50
    {205, 51, 240, 68, {0x0A, 0x0A, 0x0A, 0x0A}},  // 51
    {0, 68, 36, 86, {0x04, 0x04, 0x04, 0x04}},     // 52
    {35, 68, 205, 86, {0x20, 0x20, 0x20, 0x20}},   // 53
    {204, 68, 240, 86, {0x04, 0x04, 0x04, 0x04}},  // 54
};

// Indexed by KeyboardStateIndex. The pictures are stacked 86 rows apart, normal above pressed, so
// state n starts at 172 x n: state 3 has its normal picture at 516 and its pressed one at 602.
const KeyboardPicture KeyboardPictures[4] = {
    {0, 0, 0, 86},
    {0, 172, 0, 258},
    {0, 344, 0, 430},
    {0, 516, 0, 602},
};

KeyboardStateData Keyboard = {KeyboardX, KeyboardY, 0, 0, 0};

// The masks keep the result within 0 to 3, which must hold because it indexes both
// KeyboardPictures and a key's codes. Alternate alphabet with shift gives 2 + 1 = 3.
int KeyboardStateIndex() {
    return 2 * (Keyboard.alphabet & 1) + (Keyboard.shift & 1);
}

// The first entry that contains the point wins. With the keyboard at 0, 234, a pen at 20, 240
// becomes 20, 6, which misses key 0 and falls in key 1; the rectangle returned is 17, 234, 18 by
// 18.
KeyHit KeyAt(int x, int y) {
    int kx = x - Keyboard.x;
    int ky = y - Keyboard.y;
    for (int i = 0; i < KeyCount; ++i) {
        const KeyDefinition& key = KeyTable[i];
        if (key.left < kx && kx < key.right && key.top < ky && ky < key.bottom) {
            KeyRectangle rect = {int16_t(Keyboard.x + key.left), int16_t(Keyboard.y + key.top),
                                 uint16_t(key.right - key.left), uint16_t(key.bottom - key.top)};
            return KeyHit{i, rect, key.codes[KeyboardStateIndex()]};
        }
    }
    return KeyHit{-1, {0, 0, 0, 0}, 0};
}

bool TrackKey(const KeyRectangle* rects, int rectCount, SDL_Surface* image,
              const KeyboardPicture& picture) {
    // Pressed while the pen is on the key, typed when it rises on it. The first reading
    // counts, so a tap shorter than one reading still types.
    bool pressed = false;
    // Every reading overwrites the position, the one that finds the pen up included, so the result
    // below is judged by where the pen was at release.
    int16_t x = 0, y = 0;
    bool down = false;
    for (;;) {
        runtime::GetPenState(x, y, down);
        if (!down) break;
        const bool inside = InsideAny(rects, rectCount, x, y);
        if (inside && !pressed) {
            DrawKeyRects(rects, rectCount, image, picture.pressedX, picture.pressedY);
            pressed = true;
        } else if (!inside && pressed) {
            DrawKeyRects(rects, rectCount, image, picture.normalX, picture.normalY);
            pressed = false;
        }
        runtime::Delay(TrackPause);
    }
    // Drawn even if the key already looks normal, so no way out of the loop leaves it pressed.
    DrawKeyRects(rects, rectCount, image, picture.normalX, picture.normalY);
    return InsideAny(rects, rectCount, x, y);
}

void DrawKeyboard() {
    if (keyboardImage == nullptr) return;
    const KeyboardPicture& picture = KeyboardPictures[KeyboardStateIndex()];
    screen::BlitPart(picture.normalX, picture.normalY, KeyboardWidth, KeyboardHeight, Keyboard.x,
                     Keyboard.y, keyboardImage);
}

// Called for typed characters as well as for the control keys, since a character ends a latched
// shift.
void PressModifier(uint8_t code) {
    if (code == KeyEnter) return;
    bool redraw = true;
    switch (code) {
        case KeyCapsLock:
            // The latch is left alone, so this shift lasts beyond the next character.
            Keyboard.shift ^= 1;
            break;
        case KeyAlphabet:
            Keyboard.alphabet ^= 1;
            break;
        case KeyShift:
            // Both bits flip, so a second press takes the first one back. With caps lock on, shift
            // goes from 1 to 0 for one character and the default case then flips it back to 1.
            Keyboard.latch ^= 1;
            Keyboard.shift ^= 1;
            break;
        default:
            // A shift taken for one character is undone after it.
            redraw = Keyboard.latch != 0;
            // Without a latched shift the state has not changed and the keyboard need not be drawn
            // again.
            if (redraw) {
                Keyboard.latch = 0;
                Keyboard.shift ^= 1;
            }
            break;
    }
    if (redraw) DrawKeyboard();
    screen::UpdateRegion(0, 0, 240, 320);
}

void ResetKeyboard(int16_t x, int16_t y) {
    // The position must be set before DrawKeyboard, which draws at Keyboard.x and Keyboard.y.
    Keyboard = KeyboardStateData{x, y, 0, 0, 0};
    if (keyboardImage == nullptr) {
        keyboardImage = screen::LoadImage(runtime::DataFilePath(KeyboardImageFile).c_str());
    }
    DrawKeyboard();
}

void KeyboardPenDown(const runtime::Event& event) {
    KeyHit hit = KeyAt(event.x, event.y);
    // Code 0 is what KeyAt gives for a miss, so a pen-down elsewhere on the form makes no click
    // and changes nothing.
    if (hit.code == 0) return;
    // The click comes at the touch, before it is known whether the pen will rise on the key.
    audio::PlaySound(KeyClickSound);
    const KeyboardPicture& picture = KeyboardPictures[KeyboardStateIndex()];
    // Enter is two table entries, 39 and 51, with the same code. Tracking both parts together
    // lights the whole L and lets the pen slide from one part to the other.
    if (hit.code == KeyEnter) {
        KeyRectangle parts[2];
        for (int i = 0; i < 2; ++i) {
            parts[i] = EnterParts[i];
            parts[i].x = int16_t(parts[i].x + Keyboard.x);
            parts[i].y = int16_t(parts[i].y + Keyboard.y);
        }
        if (!TrackKey(parts, 2, keyboardImage, picture)) return;
        runtime::ControlRecord* start = runtime::GetActiveObjectRecord(StartButton);
        if (start != nullptr) screen::SelectControl(start);
        return;
    }
    if (!TrackKey(&hit.rect, 1, keyboardImage, picture)) return;
    // Control codes below 6 only change the keyboard's state and are not sent on as keys.
    if (hit.code >= 6) platform::PushProgramKeyDown(hit.code, hit.code);
    // hit.code was looked up before this call, so a character typed under a latched shift is still
    // the shifted one.
    PressModifier(hit.code);
}

}  // namespace game
