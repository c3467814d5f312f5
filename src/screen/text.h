// The program's bitmap font: loading it, measuring and wrapping text, drawing it aligned.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "screen/image.h"

namespace screen {

struct BitmapFont {
    uint8_t firstChar;
    uint8_t lastChar;
    int16_t firstCode;
    int16_t lastCode;
    int16_t fontId;
    int16_t glyphCount;  // glyph rectangles actually held
    FrameRect* glyphs;   // glyph of character c at c - firstChar
    SDL_Surface* sheet;
};

// Alignment bits of DrawTextInRect.
constexpr uint16_t AlignCentre = 0x02;
constexpr uint16_t AlignRight = 0x04;   // wins over AlignCentre
constexpr uint16_t AlignMiddle = 0x10;  // vertical centre
constexpr uint16_t AlignBottom = 0x20;  // AlignMiddle wins
constexpr uint16_t AlignCentreBoth = 0x12;

constexpr int TabWidth = 20;

// Loads data files 15 (glyph sheet, keyed by its top-left pixel) and 14 (glyphs).
void RegisterBitmapFont(uint8_t firstChar, int16_t fontId);
void ReleaseBitmapFonts();
int16_t SelectFont(int16_t fontNumber);
// The current font, null when none is registered.
const BitmapFont* CurrentFont();

uint16_t CharWidth(uint8_t c);
uint16_t TextWidth(const char* text, int length = -1);
uint16_t FontHeight();

// Number of characters of the line that starts at text (where the next line starts).
// Always at least 1 before the terminating zero.
uint16_t FitChars(const char* text, uint16_t width);
uint16_t CountLines(const char* text, uint16_t width);

void DrawChars(const char* text, int length, int16_t x, int16_t y);
// Returns the total height of the lines drawn.
int DrawTextInRect(const char* text, const SDL_Rect& rect, uint16_t align, int spacing);
int DrawTextInObject(const char* text, uint16_t objectId, uint16_t align, int spacing);
int DrawNumberInObject(int32_t number, uint16_t objectId, uint16_t align);
// The same number in another ink: every pixel the glyphs change takes that colour.
int DrawInkedNumberInObject(int32_t number, uint16_t objectId, uint16_t align, uint8_t red,
                            uint8_t green, uint8_t blue);

}  // namespace screen
