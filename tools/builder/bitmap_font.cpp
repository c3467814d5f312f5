// The game's bitmap font (data files 14 and 15): all 256 codes of Windows-1251, rendered
// by FreeType with hinting from the heavy face of DejaVu Sans into one glyph sheet, one
// frame per code.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "builder.h"
#include "platform/codepage.h"

namespace builder {

namespace {

constexpr const char* FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int PixelSize = 11;
constexpr int LineHeight = FontLineHeight;
constexpr int Baseline = 10;  // rows above the baseline inside a glyph cell
constexpr int TabGlyphWidth = 4;
constexpr int MaxAdvance = 8;               // the widest a glyph may be
constexpr uint32_t InkColour = 0xFF1E160C;  // opaque dark brown, ARGB

}  // namespace

uint32_t FontCodeToUnicode(int code) {
    if (code < 0x20 || code == 0x7F) return 0;
    // The game's own code page table; its one unassigned code (a control character or
    // the replacement character there) gets no glyph.
    const uint32_t unicode = platform::Cp1251ToUnicode(uint8_t(code));
    const bool control = (unicode >= 0x80 && unicode < 0xA0) || unicode == 0xFFFD;
    return control ? 0 : unicode;
}

namespace {

struct Glyph {
    int width = 0;  // advance and cell width
    int left = 0;   // where the bitmap starts inside the cell
    int top = 0;    // rows from the cell top
    int bitmapWidth = 0, bitmapRows = 0;
    std::vector<uint8_t> bits;  // 1 = ink
};

bool RenderGlyphs(std::vector<Glyph>& glyphs) {
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face;
    if (FT_New_Face(library, FontPath, 0, &face) != 0) {
        Error("cannot open %s (install fonts-dejavu-core)", FontPath);
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, PixelSize);
    glyphs.assign(256, Glyph{});
    for (int code = 0; code < 256; ++code) {
        Glyph& g = glyphs[code];
        if (code == '\t') {
            g.width = TabGlyphWidth;
            continue;
        }
        const uint32_t unicode = FontCodeToUnicode(code);
        if (unicode == 0) continue;  // control codes: zero width, nothing drawn
        const FT_UInt index = FT_Get_Char_Index(face, unicode);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
            g.width = 3;  // a narrow blank rather than a hole
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        g.width = int((slot->advance.x + 32) >> 6);
        // How wide the glyph's cell would be: its advance, or its ink if that is wider.
        const auto cellWidth = [](FT_GlyphSlot glyph) {
            const int advance = int((glyph->advance.x + 32) >> 6);
            return std::max(advance, std::max(0, glyph->bitmap_left) + int(glyph->bitmap.width));
        };
        bool rendered = true;
        // Wide letters (m, W, Zh, Shch...) are drawn condensed, so that a name of seven
        // letters fits the name places of the sheet, the results and the hall of fame;
        // the heavy face's ink may stand wider than its advance, so squeeze until the
        // whole cell fits.
        for (int tries = 0; rendered && cellWidth(slot) > MaxAdvance && tries < 6; ++tries) {
            const long factor = 0x10000L * (MaxAdvance - tries) / cellWidth(face->glyph);
            FT_Matrix squeeze{FT_Fixed(factor), 0, 0, 0x10000L};
            FT_Set_Transform(face, &squeeze, nullptr);
            rendered = FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) == 0 &&
                       FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0;
            FT_Set_Transform(face, nullptr, nullptr);
            slot = face->glyph;
            if (rendered && cellWidth(slot) <= MaxAdvance) g.width = MaxAdvance;
        }
        if (!rendered) {
            g.width = 3;
            continue;
        }

        if (unicode == 0x20 || unicode == 0xA0) g.width = std::max(g.width, 3);
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = Baseline - slot->bitmap_top;
        g.bitmapWidth = int(bm.width);
        g.bitmapRows = int(bm.rows);
        // Keep ink inside the cell: glyphs never overlap their neighbours.
        if (g.left < 0) g.left = 0;
        if (g.left + g.bitmapWidth > g.width) g.width = g.left + g.bitmapWidth;
        g.bits.assign(size_t(g.bitmapWidth) * g.bitmapRows, 0);
        for (int y = 0; y < g.bitmapRows; ++y)
            for (int x = 0; x < g.bitmapWidth; ++x)
                g.bits[size_t(y) * g.bitmapWidth + x] =
                    (bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

// Glyph cells in rows of 16 codes; the sheet's first column stays empty so that its
// top-left pixel is the transparent colour.
std::vector<Rect> LayOut(const std::vector<Glyph>& glyphs, int& width, int& height) {
    std::vector<Rect> rects(256);
    width = 1;
    for (int row = 0; row < 16; ++row) {
        int x = 2;
        for (int col = 0; col < 16; ++col) {
            const int code = row * 16 + col;
            rects[code] = Rect{x, row * (LineHeight + 1), glyphs[code].width, LineHeight};
            x += glyphs[code].width + 1;
        }
        width = std::max(width, x);
    }
    height = 16 * (LineHeight + 1);
    return rects;
}

cairo_surface_t* DrawSheet(const std::vector<Glyph>& glyphs, const std::vector<Rect>& rects,
                           int width, int height) {
    cairo_surface_t* sheet = NewSurface(width, height);
    cairo_surface_flush(sheet);
    unsigned char* data = cairo_image_surface_get_data(sheet);
    const int stride = cairo_image_surface_get_stride(sheet);
    for (int code = 0; code < 256; ++code) {
        const Glyph& g = glyphs[code];
        for (int y = 0; y < g.bitmapRows; ++y) {
            const int py = rects[code].y + g.top + y;
            if (g.top + y < 0 || g.top + y >= LineHeight) continue;  // clipped to the cell
            for (int x = 0; x < g.bitmapWidth; ++x) {
                if (!g.bits[size_t(y) * g.bitmapWidth + x]) continue;
                const int px = rects[code].x + g.left + x;
                reinterpret_cast<uint32_t*>(data + py * stride)[px] = InkColour;
            }
        }
    }
    cairo_surface_mark_dirty(sheet);
    return sheet;
}

// A picture of sample text on the faces the font is drawn on, for looking at it.
void WritePreview(const std::vector<Rect>& rects, cairo_surface_t* sheet) {
    const char* dir = std::getenv("QUILLOMAR_BUILDER_PREVIEW");
    if (!dir) return;
    const char* lines[] = {
        "The quick brown fox jumps over the lazy dog.",
        "Please, enter name for each player",
        "0123456789 +-*/=()[]{}<>!?.,:;'\"@#$%&",
        "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xC0\xC1\xC2\xC3\xC4\xC5\xA8\xC6\xC7 "
        "\xE0\xE1\xE2\xE3\xE4\xE5\xB8\xE6\xE7",
        "Chance 24  Full house 25  Total 312  7.4.2003",
    };
    const Colour faces[] = {palette::Paper, palette::Gold, palette::Pressed, palette::NameStrip,
                            palette::Ivory};
    cairo_surface_t* out = NewSurface(240, 5 * 5 * (LineHeight + 2) + 10);
    cairo_t* cr = cairo_create(out);
    int y = 0;
    for (const Colour& face : faces) {
        SetColour(cr, face);
        cairo_rectangle(cr, 0, y, 240, 5 * (LineHeight + 2) + 2);
        cairo_fill(cr);
        for (const char* line : lines) {
            int x = 3;
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(line); *p; ++p) {
                const Rect& r = rects[*p];
                cairo_set_source_surface(cr, sheet, x - r.x, y + 1 - r.y);
                cairo_rectangle(cr, x, y + 1, r.w, r.h);
                cairo_fill(cr);
                x += r.w;
            }
            y += LineHeight + 2;
        }
        y += 2;
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, (std::string(dir) + "/font-preview.png").c_str());
    cairo_surface_destroy(out);
}

bool BuildBitmapFont(const Context& ctx) {
    std::vector<Glyph> glyphs;
    if (!RenderGlyphs(glyphs)) return false;
    int width = 0, height = 0;
    const std::vector<Rect> rects = LayOut(glyphs, width, height);
    cairo_surface_t* sheet = DrawSheet(glyphs, rects, width, height);
    const bool ok =
        WriteImage(ctx, DataName(15), sheet) && WriteFrameTable(ctx, DataName(14), rects);
    WritePreview(rects, sheet);
    cairo_surface_destroy(sheet);
    return ok;
}

}  // namespace

BUILDER_STEP("10-bitmap-font", BuildBitmapFont);

}  // namespace builder
