// The bitmap font and text layout: measuring, word wrap with tab stops, aligned drawing.
#include "screen/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/forms.h"
#include "runtime/shell.h"
#include "screen/draw.h"

namespace screen {

namespace {

// RegisterBitmapFont ignores every registration after the fourth.
constexpr int MaxFonts = 4;
BitmapFont fonts[MaxFonts] = {};
int16_t fontCount = 0;
// An index into fonts. SelectFont leaves it equal to fontCount when no font matches, and Font()
// then answers null.
int16_t currentFont = 0;

const BitmapFont* Font() {
    if (fontCount <= 0 || currentFont >= fontCount) return nullptr;
    return &fonts[currentFont];
}

// The glyph of c, or null when c lies outside the font (or its glyph table).
const FrameRect* Glyph(const BitmapFont* font, uint8_t c) {
    // The character codes are unsigned, so the upper half of the code page (128 to 255) compares
    // correctly with the range.
    if (!font || !font->glyphs || c < font->firstChar || c > font->lastChar) return nullptr;
    const int index = c - font->firstChar;
    // The glyph table read from the data file may be shorter than the character range. With
    // firstChar 32 the letter 'A' (65) has index 33, which needs at least 34 glyphs.
    if (index >= font->glyphCount) return nullptr;
    return &font->glyphs[index];
}

// Only the low byte of the frame's width counts, here and in DrawChars, so both must mask it
// alike. A character without a glyph is 0 wide.
uint16_t GlyphWidth(const BitmapFont* font, uint8_t c) {
    const FrameRect* glyph = Glyph(font, c);
    return glyph ? uint16_t(glyph->w & 0xFF) : 0;
}

// Answers the next multiple of TabWidth strictly beyond width: 13 gives 20, and 20 gives 40. A tab
// therefore moves forward even from a stop.
uint16_t NextTabStop(uint16_t width) {
    return uint16_t(width - width % TabWidth + TabWidth);
}

}  // namespace

void RegisterBitmapFont(uint8_t firstChar, int16_t fontId) {
    if (fontCount >= MaxFonts) return;
    BitmapFont& font = fonts[fontCount++];
    font = {};
    // SelectFont looks for this 0.
    font.firstCode = 0;
    font.lastCode = 255;
    font.fontId = fontId;
    font.firstChar = firstChar;
    font.lastChar = uint8_t(firstChar + 256 - 1);

    font.sheet = LoadImage(runtime::DataFilePath(15).c_str());
    if (font.sheet) SDL_SetColorKey(font.sheet, SDL_SRCCOLORKEY, ReadPixel(font.sheet, 0, 0));

    // Starts at 0, so a load that leaves it alone gives a font without glyphs: its widths and
    // height are all 0.
    int count = 0;
    font.glyphs = LoadFrameTable(runtime::DataFilePath(14).c_str(), &count);
    font.glyphCount = int16_t(count);
}

void ReleaseBitmapFonts() {
    if (fontCount > 0) {
        BitmapFont& font = fonts[fontCount - 1];
        free(font.glyphs);
        if (font.sheet) SDL_FreeSurface(font.sheet);
        // The slot must not keep pointers to the table and the sheet just freed.
        font = {};
    }
    fontCount = 0;
    currentFont = 0;
}

int16_t SelectFont(int16_t) {
    // The answer is the firstCode of the font current until now, or 0 when there was none.
    const int16_t previous = (currentFont < fontCount) ? fonts[currentFont].firstCode : 0;
    int16_t index = 0;
    while (index < fontCount && fonts[index].firstCode != 0) ++index;
    currentFont = index;
    return previous;
}

const BitmapFont* CurrentFont() {
    return Font();
}

uint16_t CharWidth(uint8_t c) {
    return GlyphWidth(Font(), c);
}

// Measures at most length characters, or up to the terminating zero when length is negative. Null
// text is 0 wide.
uint16_t TextWidth(const char* text, int length) {
    if (!text) return 0;
    uint16_t width = 0;
    for (int i = 0; text[i] && (length < 0 || i < length); ++i) {
        width = uint16_t(width + CharWidth(uint8_t(text[i])));
    }
    return width;
}

uint16_t FontHeight() {
    const BitmapFont* font = Font();
    // The first glyph's height stands for the whole font.
    return (font && font->glyphs && font->glyphCount > 0) ? font->glyphs[0].h : 0;
}

namespace {

// Scans one line and answers how many characters it takes, blanks and line break included. With
// glyphs 6 wide and a width of 20, "ab cde" reaches 18 after the blank and notes a break at 3; the
// 'c' makes 24, so the answer is 3 and the next line starts at "cde".
uint16_t FitCharsAsLaidOut(const char* text, uint16_t width) {
    const BitmapFont* font = Font();
    uint16_t position = 0;
    uint16_t lineWidth = 0;
    uint16_t lastBreak = 0;
    while (text[position] != 0) {
        const uint8_t c = uint8_t(text[position]);
        ++position;
        if (c == ' ' || c == '\t') {
            // The line was already full before this blank. It goes back to the last break if it
            // has one; otherwise it is a single word and ends after this blank. Further spaces are
            // taken along, so the next line does not start indented.
            if (lineWidth >= width) {
                if (lastBreak != 0) position = lastBreak;
                while (text[position] == ' ') ++position;
                // A line break right after the wrap belongs to this line; left in place it would
                // produce an empty one.
                if (text[position] == '\n') ++position;
                return position;
            }
            // The break lies after the blank, so the blank stays at the end of its line.
            // DrawTextInRect trims spaces there before aligning.
            lastBreak = position;
            lineWidth =
                (c == '\t') ? NextTabStop(lineWidth) : uint16_t(lineWidth + GlyphWidth(font, c));
        } else if (c == '\n') {
            // Only a tab just before the line break can fail all three tests, since other
            // characters end the line as soon as they overrun it. lastBreak then points at the
            // line break itself, which starts the next line.
            if (lineWidth <= width || position < 2 || text[position - 2] == ' ') return position;
            return lastBreak;
        } else {
            lineWidth = uint16_t(lineWidth + GlyphWidth(font, c));
            // Without an earlier blank the word is split before this character. That gives 0 when
            // the very first character is too wide, which FitChars turns into 1.
            if (lineWidth > width) return lastBreak != 0 ? lastBreak : uint16_t(position - 1);
        }
    }
    return position;
}

}  // namespace

// Callers step through the text by this result, so it must be above 0 while text remains, or their
// loops would not end.
uint16_t FitChars(const char* text, uint16_t width) {
    if (!text) return 0;
    const uint16_t n = FitCharsAsLaidOut(text, width);
    // A character wider than the whole line still gets a line of its own.
    if (n == 0 && text[0] != 0) return 1;
    return n;
}

uint16_t CountLines(const char* text, uint16_t width) {
    if (!text) return 1;
    const char* p = text;
    uint16_t lines = 0;
    // The body runs at least once, so an empty text counts as one line.
    do {
        p += FitChars(p, width);
        ++lines;
    } while (*p != 0);
    // A line break at the very end opens one more, empty line: "a\n" counts as 2.
    if (p > text && p[-1] == '\n') ++lines;
    return lines;
}

void DrawChars(const char* text, int length, int16_t x, int16_t y) {
    const BitmapFont* font = Font();
    if (!text || !font) return;
    uint16_t advance = 0;
    for (int i = 0; text[i] && (length < 0 || i < length); ++i) {
        const uint8_t c = uint8_t(text[i]);
        const FrameRect* glyph = Glyph(font, c);
        // A character without a glyph ends the drawing, while the measuring functions count it as
        // 0 and go on.
        if (!glyph) return;
        BlitFrame(*glyph, int16_t(x + advance), y, font->sheet);
        // Tab stops are counted from x, the start of this piece, as FitChars counts them from the
        // start of the line.
        advance = (c == '\t') ? NextTabStop(advance) : uint16_t(advance + (glyph->w & 0xFF));
    }
}

int DrawTextInRect(const char* text, const SDL_Rect& rect, uint16_t align, int spacing) {
    if (!text) return 0;
    const int total = int(strlen(text));
    const int lineHeight = FontHeight() + spacing;
    const int x0 = rect.x, y0 = rect.y, w = rect.w, h = rect.h;
    int y = y0;
    int drawn = 0;
    if (align & (AlignMiddle | AlignBottom)) {
        const int lines = CountLines(text, uint16_t(w));
        // Only a block lower than the rectangle is moved; a higher one starts at the top so that
        // its first lines show. Three lines of 12 in a height of 100 start 32 down for AlignMiddle
        // and 64 down for AlignBottom.
        if (lines * lineHeight < h) {
            y = (align & AlignMiddle) ? y0 + (h - lines * lineHeight) / 2
                                      : y0 + h - lines * lineHeight;
        }
    }
    int position = 0;
    // A line is drawn if its top lies inside the rectangle, so the last one may reach below the
    // bottom edge.
    while (position < total && y < y0 + h) {
        const char* piece = text + position;
        const int n = FitChars(piece, uint16_t(w));
        if (n == 0) break;
        // The trimmed length serves alignment and drawing only; position still advances by n, past
        // the trimmed characters.
        int len = n;
        while (len > 0 && (piece[len - 1] == ' ' || piece[len - 1] == '\n')) --len;
        int x = x0;
        if (align & AlignRight) {
            x = x0 + w - TextWidth(piece, len);
        } else if (align & AlignCentre) {
            x = x0 + (w - TextWidth(piece, len)) / 2;
        }
        DrawChars(piece, len, int16_t(x), int16_t(y));
        drawn += lineHeight;
        y += lineHeight;
        position += n;
    }
    return drawn;
}

int DrawTextInObject(const char* text, uint16_t objectId, uint16_t align, int spacing) {
    runtime::Form* form = runtime::GetActiveForm();
    if (!form) return 0;
    const runtime::Rect bounds = runtime::GetObjectBoundsById(form, objectId);
    // The 30 extra pixels let lines continue below a low object. They also count in the vertical
    // alignment: AlignMiddle moves down by 15 and AlignBottom by 30.
    const SDL_Rect rect = {bounds.x, bounds.y, Uint16(bounds.width), Uint16(bounds.height + 30)};
    return DrawTextInRect(text, rect, align, spacing);
}

int DrawNumberInObject(int32_t number, uint16_t objectId, uint16_t align) {
    // The longest value, -2147483648, needs 11 characters and the terminating zero.
    char buffer[20];
    snprintf(buffer, sizeof buffer, "%d", int(number));
    return DrawTextInObject(buffer, objectId, align, 0);
}

int DrawInkedNumberInObject(int32_t number, uint16_t objectId, uint16_t align, uint8_t red,
                            uint8_t green, uint8_t blue) {
    runtime::Form* form = runtime::GetActiveForm();
    SDL_Surface* target = GetDrawTarget();
    if (!form || !target) return 0;
    const runtime::Rect bounds = runtime::GetObjectBoundsById(form, objectId);
    // The cell is copied before and after the number is drawn, and the difference between the
    // copies tells which pixels belong to the glyphs. The first copy must therefore precede
    // DrawNumberInObject. Without it the number stays in the font's own colours.
    SDL_Surface* background = CreateSurface(bounds.width, bounds.height);
    if (background)
        CopyFromTarget(background, bounds.x, bounds.y, uint16_t(bounds.width), uint16_t(bounds.height));
    const int height = DrawNumberInObject(number, objectId, align);
    if (!background) return height;
    SDL_Surface* drawn = CreateSurface(bounds.width, bounds.height);
    if (drawn) {
        CopyFromTarget(drawn, bounds.x, bounds.y, uint16_t(bounds.width), uint16_t(bounds.height));
        // Where the glyphs changed the cell the ink goes over the background, elsewhere the
        // background stays: the cell as it was, with the number in the ink.
        const Uint32 ink = SDL_MapRGB(background->format, red, green, blue);
        SDL_Rect pixel = {0, 0, 1, 1};
        for (int y = 0; y < bounds.height; ++y) {
            for (int x = 0; x < bounds.width; ++x) {
                if (ReadPixel(drawn, x, y) == ReadPixel(background, x, y)) continue;
                pixel.x = int16_t(x);
                pixel.y = int16_t(y);
                SDL_FillRect(background, &pixel, ink);
            }
        }
        SDL_FreeSurface(drawn);
    }
    BlitAt(background, bounds.x, bounds.y);
    SDL_FreeSurface(background);
    return height;
}

}  // namespace screen
