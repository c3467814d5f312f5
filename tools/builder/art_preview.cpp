// Screen previews for people drawing the art: with QUILLOMAR_BUILDER_PREVIEW=DIR, the
// screens of the common art composed as the game shows them, into DIR/screens.png.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "builder.h"

namespace builder {

namespace {

// Composes eight game screens side by side in one PNG, so that the art can be judged in place.
// Pictures come as PNG files from the preview directory and frame rectangles from the binary
// tables in ctx.outDir, so both must already be there when BuildPreview runs. BuildPreview gives
// each screen its own clipped 240 x 320 cell and calls the Previewer's methods, whose picture
// drawing all ends in Blit. Loaded pictures are shared through the images cache, which lives until
// the Previewer is destroyed.
struct Previewer {
    const Context& ctx;
    std::string dir;
    // Owns one reference to each surface, keyed by file name without ".png".
    std::map<std::string, cairo_surface_t*> images;

    // Releases the cached surfaces, so pointers from Image must not outlive the Previewer. Copying
    // a Previewer would release the same surfaces twice.
    ~Previewer() {
        for (auto& [name, s] : images) cairo_surface_destroy(s);
    }

    // Loads a picture on first use and hands out the cached surface afterwards; the caller must
    // not destroy it. Cairo reports a failed load through an error surface, not null, and that is
    // cached too, so a missing file is tried once and then skipped by the status check in Blit.
    cairo_surface_t* Image(const std::string& name) {
        auto it = images.find(name);
        if (it != images.end()) return it->second;
        cairo_surface_t* s =
            cairo_image_surface_create_from_png((dir + "/" + name + ".png").c_str());
        return images[name] = s;
    }

    // Reads a frame table: a 16-bit little-endian count, then 8 bytes per frame for x, y, width
    // and height. A missing or too short file gives an empty list, which callers treat as nothing
    // to draw. The file is read again on each call.
    std::vector<Rect> Frames(int tableNumber) {
        std::ifstream in(ctx.outDir + "/" + DataName(tableNumber), std::ios::binary);
        std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
        std::vector<Rect> rects;
        if (d.size() < 2) return rects;
        const int n = int16_t(d[0] | d[1] << 8);
        // Entry i ends just before byte 10 + 8 * i, so a truncated table yields only its complete
        // entries: 18 bytes hold two frames even if the count says three. A negative count yields
        // none.
        for (int i = 0; i < n && size_t(10 + 8 * i) <= d.size(); ++i) {
            const unsigned char* p = &d[2 + 8 * i];
            // The position is signed, while width and height stay unsigned 16-bit values.
            rects.push_back(Rect{int16_t(p[0] | p[1] << 8), int16_t(p[2] | p[3] << 8),
                                 p[4] | p[5] << 8, p[6] | p[7] << 8});
        }
        return rects;
    }

    // Draws an image with magenta keyed out, as the game does.
    void Blit(cairo_t* cr, cairo_surface_t* image, Rect from, int x, int y) {
        if (!image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return;
        cairo_surface_t* piece = Crop(image, from);
        // Cairo needs a flush before its pixels are touched directly and a mark_dirty afterwards;
        // without them it may work from stale data.
        cairo_surface_flush(piece);
        unsigned char* data = cairo_image_surface_get_data(piece);
        const int stride = cairo_image_surface_get_stride(piece);
        for (int row = 0; row < from.h; ++row) {
            // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels.
            uint32_t* p = reinterpret_cast<uint32_t*>(data + row * stride);
            for (int col = 0; col < from.w; ++col)
                if ((p[col] & 0xFFFFFF) == 0xFF00FF) p[col] = 0;
        }
        cairo_surface_mark_dirty(piece);
        cairo_set_source_surface(cr, piece, x, y);
        cairo_paint(cr);
        cairo_surface_destroy(piece);
    }

    void Whole(cairo_t* cr, const std::string& name, int x, int y) {
        cairo_surface_t* s = Image(name);
        if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return;
        Blit(cr, s, Rect{0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)},
             x, y);
    }

    // Goes from bitmap number to data file number to file name, and draws that file's whole
    // picture.
    void Bitmap(cairo_t* cr, int id, int x, int y) {
        Whole(cr, DataName(IndexFileNumber(ctx, id)), x, y);
    }

    // Draws one frame of a sheet; an index past the end of the table draws nothing, but a negative
    // one is not allowed.
    void SheetFrame(cairo_t* cr, int image, int table, int index, int x, int y) {
        std::vector<Rect> rects = Frames(table);
        if (index < int(rects.size())) Blit(cr, Image(DataName(image)), rects[index], x, y);
    }

    // Draws single-byte text from the glyph sheet and returns the advance in pixels. The byte
    // value is the glyph's index, hence the need for 256 frames; with fewer, nothing is drawn and
    // the result is 0.
    int Text(cairo_t* cr, const std::string& text, int x, int y) {
        std::vector<Rect> glyphs = Frames(14);
        cairo_surface_t* sheet = Image("15");
        if (glyphs.size() < 256) return 0;
        int start = x;
        // Taking the bytes as unsigned keeps codes from 128 up from becoming negative indexes.
        for (unsigned char c : text) {
            const Rect& g = glyphs[c];
            Blit(cr, sheet, g, x, y);
            x += g.w;
        }
        return x - start;
    }

    // Must add up the same glyph widths as Text, since centring and button sizes depend on it.
    int TextWidth(const std::string& text) {
        std::vector<Rect> glyphs = Frames(14);
        int w = 0;
        if (glyphs.size() < 256) return 0;
        for (unsigned char c : text) w += glyphs[c].w;
        return w;
    }

    void TextButton(cairo_t* cr, const std::string& label, int x, int y, bool pressed) {
        // The width is the label, three spaces and 4 pixels: a 30-pixel label with 4-pixel spaces
        // gives 46.
        const int w = TextWidth(label) + 3 * TextWidth(" ") + 4, h = 20;
        // The face's left part for the width, then its rounded right end.
        constexpr int End = 10;
        cairo_surface_t* face = Image(pressed ? "68" : "69");
        // The two parts meet without a gap: at w = 46 the left one covers x + 1 to x + 35, and the
        // 10-pixel end starts at x + 35.
        Blit(cr, face, Rect{0, 0, w - 2 - End, h - 2}, x + 1, y + 1);
        Blit(cr, face, Rect{cairo_image_surface_get_width(face) - End, 0, End, h - 2},
             x + w - 1 - End, y + 1);
        // A pressed label moves one pixel right and down.
        Text(cr, label, x + (w - TextWidth(label)) / 2 + (pressed ? 1 : 0),
             y + (h - 13) / 2 + (pressed ? 1 : 0));
    }
};

bool BuildPreview(const Context& ctx) {
    const char* dir = std::getenv("QUILLOMAR_BUILDER_PREVIEW");
    // The preview is optional, so an unset variable counts as success.
    if (!dir) return true;
    Previewer p{ctx, dir, {}};
    const int count = 8;
    // Four columns by two rows of cells, each 240 x 320 with a 2-pixel margin on every side.
    cairo_surface_t* out = NewSurface(4 * 244, 2 * 324);
    cairo_t* cr = cairo_create(out);
    SetColour(cr, Rgb(60, 60, 60));
    cairo_paint(cr);
    for (int screen = 0; screen < count; ++screen) {
        cairo_save(cr);
        // Screen 5 falls in column 1 of row 1, so its origin is at 246, 326. The restore at the
        // end of the loop undoes this shift and the clip.
        cairo_translate(cr, 2 + 244 * (screen % 4), 2 + 324 * (screen / 4));
        cairo_rectangle(cr, 0, 0, 240, 320);
        cairo_clip(cr);
        SetColour(cr, palette::White);
        cairo_paint(cr);
        // The splash gets only the white ground under its own bitmap.
        if (screen != 7) p.Whole(cr, "16", 0, 0);
        switch (screen) {
            case 0: {  // main menu, Continue shown, New game pressed
                for (int i = 0; i < 7; ++i) {
                    Rect r = ObjectRect(ctx, 1400, 1401 + i);
                    // Each item has two neighbouring frames, at rest and pressed: item 1 takes
                    // frame 3, item 2 takes frame 4.
                    p.SheetFrame(cr, 11, 10, 2 * i + (i == 1), r.x, r.y);
                }
                break;
            }
            case 1: {  // hall of fame with two rows
                Rect a = ObjectRect(ctx, 1300, 1301);
                p.Bitmap(cr, 2050, a.x, a.y);
                // Text rows start at 120 and are 26 pixels apart, so this bitmap begins 4 pixels
                // above the second row's text at 146.
                p.Bitmap(cr, 2049, 40, 116 + 26);
                const char* names[] = {"Anna", "Computr", "Boris"};
                const char* totals[] = {"312", "254", "198"};
                for (int r = 0; r < 3; ++r) {
                    int y = 120 + 26 * r;
                    p.Text(cr, names[r], 43, y);
                    if (r == 1) p.Bitmap(cr, 2020, 97, y + 1);
                    p.Text(cr, totals[r], 112, y);
                    p.Text(cr, "2026-12-31", 142, y);
                }
                for (int i = 0; i < 3; ++i) {
                    Rect r = ObjectRect(ctx, 1300, 1302 + i);
                    p.Bitmap(cr, 2084 + 2 * i, r.x, r.y);
                }
                break;
            }
            case 2: {  // options
                Rect a = ObjectRect(ctx, 1500, 1501);
                p.SheetFrame(cr, 9, 8, 4, a.x, a.y);
                for (int i = 0; i < 2; ++i) {
                    Rect r = ObjectRect(ctx, 1500, 1513 + i);
                    p.SheetFrame(cr, 9, 8, 2 * i, r.x, r.y);
                }
                break;
            }
            case 3: {  // help menu
                Rect a = ObjectRect(ctx, 1800, 1805);
                p.SheetFrame(cr, 13, 12, 8, a.x, a.y);
                for (int i = 0; i < 3; ++i) {
                    Rect r = ObjectRect(ctx, 1800, 1801 + i);
                    p.SheetFrame(cr, 13, 12, 2 * i, r.x, r.y);
                }
                break;
            }
            case 4:  // start screen
                break;
            case 5: {  // an alert over the main menu
                // Starting at 1 leaves out the Continue item.
                for (int i = 1; i < 7; ++i) {
                    Rect r = ObjectRect(ctx, 1400, 1401 + i);
                    p.SheetFrame(cr, 11, 10, 2 * i, r.x, r.y);
                }
                // The alert is 126 pixels high and sits on the bottom edge, so top is 194.
                const int m = 26 + 100, top = 320 - m;
                cairo_save(cr);
                cairo_rectangle(cr, 0, top, 240, m);
                cairo_clip(cr);
                SetColour(cr, palette::White);
                cairo_paint(cr);
                p.Bitmap(cr, 2036, 0, top);
                p.Bitmap(cr, 2035, 0, 320 - 24);
                p.Bitmap(cr, 2030, 0, top);
                p.Bitmap(cr, 2030, 237, top);
                p.Text(cr, "WARNING ", (240 - p.TextWidth("WARNING ")) / 2, top + 6);
                p.Bitmap(cr, 2021, 20, top + (m - 30) / 2);
                p.Text(cr, "You are going to erase all", 70, top + m / 2 - 13);
                p.Text(cr, "records in the hall of fame.", 70, top + m / 2);
                p.TextButton(cr, "YES", 20, top + m - 20, false);
                // The offset repeats TextButton's width formula for "YES", so the two buttons
                // touch; change both together.
                p.TextButton(cr, "CANCEL", 20 + p.TextWidth("YES") + 3 * p.TextWidth(" ") + 4,
                             top + m - 20, true);
                cairo_restore(cr);
                break;
            }
            case 6: {  // tips
                p.Bitmap(cr, 2036, 0, 0);
                p.Bitmap(cr, 2035, 0, 320 - 24);
                p.Bitmap(cr, 2030, 0, 0);
                p.Bitmap(cr, 2030, 237, 0);
                Rect t = ObjectRect(ctx, 5900, 5903);
                p.Text(cr, "Tips", t.x + (t.w - p.TextWidth("Tips")) / 2, t.y);
                cairo_rectangle(cr, 10, 30, 200, 260);
                SetColour(cr, palette::White);
                cairo_fill(cr);
                p.Text(cr, "The rich-text view stands here.", 14, 34);
                cairo_rectangle(cr, 215, 30, 18, 260);
                SetColour(cr, Rgb(200, 200, 200));
                cairo_fill(cr);
                p.Bitmap(cr, 2039, ObjectRect(ctx, 5900, 5904).x, ObjectRect(ctx, 5900, 5904).y);
                p.Bitmap(cr, 2043, ObjectRect(ctx, 5900, 5905).x, ObjectRect(ctx, 5900, 5905).y);
                p.Bitmap(cr, 2041, ObjectRect(ctx, 5900, 5906).x, ObjectRect(ctx, 5900, 5906).y);
                break;
            }
            case 7:  // splash
                p.Bitmap(cr, 2083, 0, 0);
                break;
        }
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, (std::string(dir) + "/screens.png").c_str());
    cairo_surface_destroy(out);
    return true;
}

}  // namespace

BUILDER_STEP("99-preview", BuildPreview);

}  // namespace builder
