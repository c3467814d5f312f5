// The on-screen keyboard of the player setup (data file 17): eight 240 x 86 pictures
// stacked vertically, the normal and the pressed look of each of the four states.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "builder.h"
#include "platform/codepage.h"

namespace builder {
namespace {

// Paints the on-screen keyboard as one tall picture from a single key table. BuildKeyboard calls
// PaintKeyboard once for each state and look; that walks Keys, builds each outline with KeyPath or
// EnterPath, fills it through PaintKeyFace and sets the text from Legend on top. The state number,
// 0 to 3, picks both the column of codes and the vertical place of the picture. Paths pass between
// these functions through the cairo context, so the order of the calls matters.
constexpr int KeyboardWidth = 240;
constexpr int KeyboardHeight = 86;

// One key: its rectangle within the 240 x 86 picture and the code it gives in each state.
// Neighbouring rectangles overlap by a pixel, as in 0..18 and 17..35.
struct KeyShape {
    int left, top, right, bottom;
    // Indexed by the state number, so the order must match the loop in BuildKeyboard.
    uint8_t codes[4];  // plain, shifted, alternate, alternate shifted
};

// Control codes below 6 and enter (10) carry their own legends.
constexpr uint8_t CodeBackspace = 8;
constexpr uint8_t CodeCapsLock = 3;
constexpr uint8_t CodeAlphabet = 4;
constexpr uint8_t CodeShift = 5;
constexpr uint8_t CodeEnter = 10;

// The same rectangles and codes the game's key table uses; the pictures must put every
// key exactly there.
constexpr KeyShape Keys[55] = {
    {0, 0, 18, 18, {0x60, 0x7E, 0xFD, 0xDD}},
    {17, 0, 35, 18, {0x31, 0x21, 0xBF, 0xBF}},
    {34, 0, 52, 18, {0x32, 0x40, 0xA1, 0xA1}},
    {51, 0, 69, 18, {0x33, 0x23, 0x9C, 0x8C}},
    {68, 0, 86, 18, {0x34, 0x24, 0x80, 0x80}},
    {85, 0, 103, 18, {0x35, 0x25, 0xA3, 0xA3}},
    {102, 0, 120, 18, {0x36, 0x5E, 0xA5, 0xA5}},
    {119, 0, 137, 18, {0x37, 0x26, 0xA7, 0xA7}},
    {136, 0, 154, 18, {0x38, 0x2A, 0xBA, 0xBA}},
    {153, 0, 171, 18, {0x39, 0x28, 0xB1, 0xB1}},
    {170, 0, 188, 18, {0x30, 0x29, 0xB5, 0xB5}},
    {187, 0, 205, 18, {0x2D, 0x5F, 0x2D, 0x5F}},
    {204, 0, 222, 18, {0x3D, 0x2B, 0x3D, 0x2B}},
    {221, 0, 240, 18, {8, 8, 8, 8}},
    {0, 17, 24, 35, {0x5C, 0x7C, 0xF8, 0xD8}},
    {23, 17, 41, 35, {0x71, 0x51, 0xE0, 0xC0}},
    {40, 17, 58, 35, {0x77, 0x57, 0xE1, 0xC1}},
    {57, 17, 75, 35, {0x65, 0x45, 0xE2, 0xC2}},
    {74, 17, 92, 35, {0x72, 0x52, 0xE3, 0xC3}},
    {91, 17, 109, 35, {0x74, 0x54, 0xE4, 0xC4}},
    {108, 17, 126, 35, {0x79, 0x59, 0xE5, 0xC5}},
    {125, 17, 143, 35, {0x75, 0x55, 0xE6, 0xC6}},
    {142, 17, 160, 35, {0x69, 0x49, 0xE7, 0xC7}},
    {159, 17, 177, 35, {0x6F, 0x4F, 0xF0, 0xD0}},
    {176, 17, 194, 35, {0x70, 0x50, 0xF1, 0xD1}},
    {193, 17, 217, 35, {0x5B, 0x7B, 0x5B, 0x7B}},
    {216, 17, 240, 35, {0x5D, 0x7D, 0x5D, 0x7D}},
    {0, 34, 30, 51, {3, 3, 3, 3}},
    {29, 34, 47, 51, {0x61, 0x41, 0xE8, 0xC8}},
    {46, 34, 64, 51, {0x73, 0x53, 0xE9, 0xC9}},
    {63, 34, 81, 51, {0x64, 0x44, 0xEA, 0xCA}},
    {80, 34, 98, 51, {0x66, 0x46, 0xEB, 0xCB}},
    {97, 34, 115, 51, {0x67, 0x47, 0xEC, 0xCC}},
    {114, 34, 132, 51, {0x68, 0x48, 0xED, 0xCD}},
    {131, 34, 149, 51, {0x6A, 0x4A, 0xEE, 0xCE}},
    {148, 34, 166, 51, {0x6B, 0x4B, 0xEF, 0xCF}},
    {165, 34, 183, 51, {0x6C, 0x4C, 0xFE, 0xDE}},
    {182, 34, 200, 51, {0x3B, 0x3A, 0x3B, 0x3A}},
    {199, 34, 217, 51, {0x27, 0x22, 0x27, 0x22}},
    {216, 34, 240, 52, {10, 10, 10, 10}},
    {0, 51, 36, 68, {5, 5, 5, 5}},
    {35, 51, 53, 68, {0x7A, 0x5A, 0xF2, 0xD2}},
    {52, 51, 70, 68, {0x78, 0x58, 0xF3, 0xD3}},
    {69, 51, 87, 68, {0x63, 0x43, 0xF4, 0xD4}},
    {86, 51, 104, 68, {0x76, 0x56, 0xF5, 0xD5}},
    {103, 51, 121, 68, {0x62, 0x42, 0xF6, 0xD6}},
    {120, 51, 138, 68, {0x6E, 0x4E, 0xF9, 0xD9}},
    {137, 51, 155, 68, {0x6D, 0x4D, 0xFA, 0xDA}},
    {154, 51, 172, 68, {0x2C, 0x3C, 0xFB, 0xDB}},
    {171, 51, 189, 68, {0x2E, 0x3E, 0xFC, 0xDC}},
    {188, 51, 206, 68, {0x2F, 0x3F, 0x2F, 0x3F}},
    {205, 51, 240, 68, {10, 10, 10, 10}},
    {0, 68, 36, 86, {4, 4, 4, 4}},
    {35, 68, 205, 86, {32, 32, 32, 32}},
    {204, 68, 240, 86, {4, 4, 4, 4}},
};

// The two halves of the L-shaped enter key.
constexpr int EnterUpper = 39;
// Both are positions in Keys counted from 0, so adding or removing a key before them means
// changing these numbers too.
constexpr int EnterLower = 51;

// Returns the key's text in UTF-8, or an empty string for the space bar, which stays blank.
std::string Legend(uint8_t code, int state) {
    switch (code) {
        case CodeBackspace:
            return "\u2190";
        case CodeCapsLock:
            return "Caps";
        case CodeShift:
            return "Shift";
        case CodeEnter:
            return "Enter";
        case CodeAlphabet:
            // The key names the alphabet it leads to: Cyrillic letters in the Latin states 0 and
            // 1, "ABC" in states 2 and 3.
            return state < 2 ? "\u0410\u0411\u0412" : "ABC";
        case 32:
            return "";
        default:
            // Other codes are Windows-1251 bytes: the key with 0x71 shows "q" in state 0, and its
            // 0xE0 shows the Cyrillic small a in state 2.
            return platform::Cp1251ToUtf8(std::string(1, char(code)));
    }
}

// Fills the key outline in the current path (an L for the enter key) with the face of a
// key, at rest or pressed, and draws its rim.
void PaintKeyFace(cairo_t* cr, bool pressed, bool special, double y0, double y1) {
    // Special keys get a darker tan face, but the pressed colours replace either one.
    Colour top = special ? Rgb(232, 214, 170) : palette::Ivory;
    Colour bottom = special ? Rgb(196, 170, 118) : palette::IvoryShade;
    if (pressed) {
        top = palette::Pressed;
        bottom = palette::PressedDeep;
    }
    // The stroke below draws the rim along the same outline, so it relies on the path still being
    // there after the fill.
    FillVertical(cr, y0, y1, top, bottom);
    SetColour(cr, pressed ? Rgb(92, 64, 30) : Rgb(120, 96, 60));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// Pulls the outline in by one pixel on each side, which undoes the overlap in the table: key 0
// runs from 1 to 17 and key 1 starts at 18, leaving a one-pixel gap that the two rims share.
void KeyPath(cairo_t* cr, int index, double inset) {
    const KeyShape& k = Keys[index];
    RoundedRect(cr, k.left + 1 + inset, k.top + 1 + inset, k.right - k.left - 2 - 2 * inset,
                k.bottom - k.top - 2 - 2 * inset, 2.5);
}

// The enter key as one L: the narrow upper part over the wider lower part.
void EnterPath(cairo_t* cr, double inset) {
    const KeyShape& u = Keys[EnterUpper];
    const KeyShape& l = Keys[EnterLower];
    const double r = 2.5;
    // Only the upper half's right edge is used for the whole L, so both halves must end at the
    // same x, here 240.
    const double ux = u.left + 1 + inset, uy = u.top + 1 + inset, ur = u.right - 1 - inset;
    const double lx = l.left + 1 + inset, ly = l.top + 1 + inset, lb = l.bottom - 1 - inset;
    cairo_new_sub_path(cr);
    // Runs clockwise from the top left; each arc starts where the line before it ends.
    cairo_move_to(cr, ux + r, uy);
    cairo_line_to(cr, ur - r, uy);
    cairo_arc(cr, ur - r, uy + r, r, -M_PI / 2, 0);
    cairo_line_to(cr, ur, lb - r);
    cairo_arc(cr, ur - r, lb - r, r, 0, M_PI / 2);
    cairo_line_to(cr, lx + r, lb);
    cairo_arc(cr, lx + r, lb - r, r, M_PI / 2, M_PI);
    cairo_line_to(cr, lx, ly + r);
    cairo_arc(cr, lx + r, ly + r, r, M_PI, 3 * M_PI / 2);
    // The inner corner stays square. With no inset it lies at 217, 52, where the lower part's top
    // edge meets the upper part's left edge.
    cairo_line_to(cr, ux, ly);
    cairo_line_to(cr, ux, uy + r);
    cairo_arc(cr, ux + r, uy + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Paints one complete keyboard with its top at originY. The pressed look applies to all keys at
// once.
void PaintKeyboard(cairo_t* cr, int state, bool pressed, double originY) {
    cairo_save(cr);
    cairo_translate(cr, 0, originY);

    // The keyboard's bed: dark wood under the keys.
    cairo_rectangle(cr, 0, 0, KeyboardWidth, KeyboardHeight);
    FillVertical(cr, 0, KeyboardHeight, palette::WoodLight, palette::WoodDark);
    // Drops the bed's rectangle, which would otherwise join the first key's outline and be filled
    // and stroked with it.
    cairo_new_path(cr);

    for (int i = 0; i < 55; ++i) {
        // The lower half draws the whole L, so painting the upper half as well would put a second
        // key over it.
        if (i == EnterUpper) continue;
        const KeyShape& k = Keys[i];
        const uint8_t code = k.codes[state];
        const bool special = code < 6 || code == CodeEnter || code == CodeBackspace;
        const double shift = pressed ? 1.0 : 0.0;

        cairo_save(cr);
        // A pressed face moves by half a pixel, while its legend below moves by a whole one.
        cairo_translate(cr, shift * 0.5, shift * 0.5);
        if (i == EnterLower) {
            EnterPath(cr, 0);
        } else {
            KeyPath(cr, i, 0);
        }
        // For the enter key k is the lower half, so the gradient is set for 51 to 68.
        PaintKeyFace(cr, pressed, special, k.top, k.bottom);
        cairo_restore(cr);

        const std::string legend = Legend(code, state);
        // The context is already restored here, so leaving early keeps save and restore in
        // balance.
        if (legend.empty()) continue;
        // The size counts UTF-8 bytes: "Caps" has 4 and is a word, the backspace arrow has 3 and
        // is not. The three Cyrillic letters take 6 bytes, so the alphabet key has to be excluded
        // by its code.
        const bool word = legend.size() > 3 && code != CodeAlphabet;
        SetFont(cr, !word, word ? 8.0 : (code == CodeAlphabet ? 8.5 : 11.0));
        Rect area{k.left + 1 + int(shift), k.top + int(shift), k.right - k.left - 1,
                  k.bottom - k.top};
        if (i == EnterLower) {
            // The enter legend is raised 4 pixels from the lower half towards the middle of the L.
            area = Rect{k.left + 1 + int(shift), k.top - 4 + int(shift), k.right - k.left - 1,
                        k.bottom - k.top};
        }
        DrawLabel(cr, legend, area, palette::Ink, Align::Centre);
    }
    cairo_restore(cr);
}

// Stacks the eight pictures and writes them as data file 17; the surface is released whether or
// not the write succeeds.
bool BuildKeyboard(const Context& ctx) {
    cairo_surface_t* surface = NewSurface(KeyboardWidth, KeyboardHeight * 8);
    cairo_t* cr = cairo_create(surface);
    for (int state = 0; state < 4; ++state) {
        // Each state takes two neighbouring slots, at rest and then pressed: state 1 starts at 172
        // and 258, and the last picture ends at 688, the full height.
        PaintKeyboard(cr, state, false, KeyboardHeight * (2 * state));
        PaintKeyboard(cr, state, true, KeyboardHeight * (2 * state + 1));
    }
    cairo_destroy(cr);
    const bool ok = WriteImage(ctx, DataName(17), surface);
    cairo_surface_destroy(surface);
    return ok;
}

BUILDER_STEP("60-keyboard", BuildKeyboard);

}  // namespace
}  // namespace builder
