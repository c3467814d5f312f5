// Lines of text on the screens in the kit's smooth font (the one of the tips and the
// fields), from Windows-1251 bytes as names are stored: one look for lists and cards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screen {

struct Ink {
    uint8_t red, green, blue;
};
constexpr Ink CardInk = {40, 30, 20};

// Draws the text with its top-left corner at (x, y) and updates that part of the display;
// answers the width drawn (0 when no font is loaded).
int DrawSmoothText(const char* text, int16_t x, int16_t y, int pixelSize = 10, bool bold = false,
                   Ink ink = CardInk);
int SmoothTextWidth(const char* text, int pixelSize = 10, bool bold = false);
// The same, a pixel smaller at a time (down to 7) until the text fits the width: a name
// of seven of the widest letters stays in its column.
// Word-wrapped to the width (whole words; a word wider than the width has a line of its
// own); a line break of the text ends a line.
std::vector<std::string> WrapSmoothText(const char* text, int width, int pixelSize = 10);
int DrawSmoothTextFitting(const char* text, int16_t x, int16_t y, int width, int pixelSize = 10);

}  // namespace screen
