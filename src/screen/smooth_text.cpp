/*
 * Measures, wraps and draws single-byte Cyrillic text with TrueType fonts on the current draw
 * target. Text is turned into UTF-16 first, and both drawing and measuring use the same width
 * function, so wrapped or shrunk lines match what is drawn. Wrapping only returns strings; the
 * caller draws them. The drawing calls need a draw target and request their own display update.
 */
#include "screen/smooth_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "kit/fonts.h"
#include "kit/paint.h"
#include "platform/codepage.h"
#include "screen/draw.h"

namespace screen {
namespace {

TTF_Font* Font(int pixelSize, bool bold) {
    return kit::GetFont(pixelSize, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
}

// The text must not be null; callers check first. The cast keeps bytes from 0x80 up from turning
// negative where char is signed.
std::u16string Unicode(const char* text) {
    std::u32string wide;
    for (const char* c = text; *c != '\0'; ++c)
        wide.push_back(platform::Cp1251ToUnicode(static_cast<uint8_t>(*c)));
    return kit::paint::ToUtf16(wide);
}

}  // namespace

int SmoothTextWidth(const char* text, int pixelSize, bool bold) {
    TTF_Font* font = Font(pixelSize, bold);
    if (font == nullptr || text == nullptr) return 0;
    return kit::paint::TextWidth(font, Unicode(text));
}

int DrawSmoothText(const char* text, int16_t x, int16_t y, int pixelSize, bool bold, Ink ink) {
    TTF_Font* font = Font(pixelSize, bold);
    SDL_Surface* target = screen::GetDrawTarget();
    if (font == nullptr || target == nullptr || text == nullptr) return 0;
    const std::u16string line = Unicode(text);
    const int width = kit::paint::TextWidth(font, line);
    kit::paint::Text(target, font, line, x, y, kit::Colour{ink.red, ink.green, ink.blue, 255});
    // Called directly, so this update is not held back by an open draw batch.
    screen::UpdateRegion(x, y, width, TTF_FontLineSkip(font));
    return width;
}

// Fills lines greedily, measuring the whole candidate line each time. "A\n\nB" gives "A", an empty
// line and "B"; a final line break adds no extra line, and null or empty text gives no lines.
std::vector<std::string> WrapSmoothText(const char* text, int width, int pixelSize) {
    std::vector<std::string> lines;
    const std::string all = text ? text : "";
    std::string line;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find_first_of(" \n", at);
        if (end == std::string::npos) end = all.size();
        const std::string word = all.substr(at, end - at);
        if (end < all.size() && all[end] == '\n') {
            // A line break of the text ends the line here.
            const std::string longer = line.empty() ? word : line + " " + word;
            // The last word before the break may not fit; it then gets a line of its own.
            if (!line.empty() && SmoothTextWidth(longer.c_str(), pixelSize) > width) {
                lines.push_back(line);
                lines.push_back(word);
            } else {
                lines.push_back(longer);
            }
            line.clear();
            at = end + 1;
            continue;
        }
        const std::string longer = line.empty() ? word : line + " " + word;
        // The check for an empty line lets a word wider than the limit stand alone instead of
        // being split.
        if (!line.empty() && SmoothTextWidth(longer.c_str(), pixelSize) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

int DrawSmoothTextFitting(const char* text, int16_t x, int16_t y, int width, int pixelSize) {
    // Shrinks a pixel at a time but not below 7, where text may still overrun the width. Going
    // from 12 to 9 moves it down (12 - 9 + 1) / 2 = 2 pixels.
    int size = pixelSize;
    while (size > 7 && SmoothTextWidth(text, size) > width) --size;
    // A smaller face stands on the same baseline area: centred in the line's height.
    return DrawSmoothText(text, x, int16_t(y + (pixelSize - size + 1) / 2), size);
}

}  // namespace screen
