// Small data files written by the screen tests themselves: scrambled PNGs, frame tables,
// a bitmap font, a bitmap index and a form file, in a temporary data directory.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "screen/image.h"

namespace screen_test {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// PNG bytes of an RGB image.
std::vector<uint8_t> EncodeRgbPng(int width, int height, const std::function<Rgb(int, int)>& pixel,
                                  bool interlaced = false);
// PNG bytes of a palette image with optional transparency entries.
std::vector<uint8_t> EncodePalettePng(int width, int height, const std::vector<Rgb>& palette,
                                      const std::vector<uint8_t>& trns,
                                      const std::function<uint8_t(int, int)>& index);
std::vector<uint8_t> EncodeGreyPng(int width, int height,
                                   const std::function<uint8_t(int, int)>& grey);

// XORs the first bytes with the scramble table, as the data files store them.
void Scramble(std::vector<uint8_t>& bytes);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteScrambled(const std::string& path, std::vector<uint8_t> png);
void WriteFrameTable(const std::string& path, const std::vector<screen::FrameRect>& rects,
                     int count = -1);

// One control or field of a test form (absolute coordinates, as in the form file).
struct TestObject {
    uint32_t kind;  // 0 field, 1 control
    uint16_t id;
    int16_t x, y, w, h;
    uint8_t attributes;
    uint32_t controlKind;
};
struct TestForm {
    uint16_t id;
    int16_t x, y, w, h;
    uint16_t defaultResult;
    uint16_t helpId;
    std::vector<TestObject> objects;
};
std::vector<uint8_t> EncodeFormFile(const std::vector<TestForm>& forms);
std::vector<uint8_t> EncodeBitmapIndex(
    const std::vector<std::pair<uint16_t, std::string>>& entries);

// Colours of the test data: frame i of a sheet, an index picture, the two pictures.
Rgb SheetColour(int sheetFile, int frame);
Rgb IndexColour(int number);
constexpr Rgb Picture16Colour = {10, 120, 60};
constexpr Rgb Picture20Colour = {20, 90, 160};
constexpr Rgb GlyphInk = {0, 0, 0};
constexpr Rgb GlyphPaper = {0, 200, 0};
// Text button faces 69 (rest) and 68 (pressed): body and right end.
constexpr Rgb TextFaceRest = {240, 230, 180};
constexpr Rgb TextFaceRestEnd = {250, 200, 60};
constexpr Rgb TextFacePressed = {200, 170, 120};
constexpr Rgb TextFacePressedEnd = {150, 120, 80};

// The font of the tests: every glyph 12 high; width 6, except space 4, 'W' 9,
// '\n' 0 and character 1, which is 200 wide.
int GlyphWidth(int c);
constexpr int GlyphHeight = 12;

// The shared environment: SDL dummy video at 240 x 320, the data directory with every
// test file, the font registered, resources loaded. Set up once per test program.
class Environment {
public:
    static void Ensure();
    static const std::string& DataDir();
    static const std::string& Root();  // the device root used by the tests
};

// Resets between tests: no form active, stack empty, images released, skin zero,
// events drained, real clock.
void ResetState();

Rgb PixelAt(SDL_Surface* surface, int x, int y);
Rgb ScreenPixel(int x, int y);
void FillScreen(Rgb colour);
std::string TestOutputPath(const std::string& name);

}  // namespace screen_test
