// The shared drawing kit of the art: fonts, labels, rounded shapes, shadows, felt, wood
// and the one button look every screen uses.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "builder.h"

namespace builder {

namespace {

// Draws with cairo on contexts the caller supplies, from small path and text helpers up to whole
// painted parts. PaintButton combines most of the helpers, ButtonOver sets it on a cropped
// background, and PaintCommonBackground layers the wood frame over the felt. SetFont must come
// before DrawLabel, which measures with the font already in the context. Functions that return a
// surface hand its ownership to the caller. Grain is seeded from the rectangle, so repeated runs
// draw the same specks.
constexpr const char* RegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* BoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Opens each weight on first use and keeps it for the rest of the run. The reference belongs to
// this cache, so callers must not destroy it. A failure ends the program, so callers need not
// handle null.
cairo_font_face_t* FontFace(bool bold) {
    static FT_Library library = nullptr;
    static cairo_font_face_t* faces[2] = {nullptr, nullptr};
    cairo_font_face_t*& face = faces[bold ? 1 : 0];
    if (face) return face;
    if (!library && FT_Init_FreeType(&library) != 0) {
        Error("FreeType cannot start");
        std::exit(1);
    }
    FT_Face ftFace = nullptr;
    const char* path = bold ? BoldFontPath : RegularFontPath;
    if (FT_New_Face(library, path, 0, &ftFace) != 0) {
        Error("cannot open %s (install fonts-dejavu-core)", path);
        std::exit(1);
    }
    face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    return face;
}

// A fixed-seed generator so grain and texture are the same on every run.
struct Lcg {
    uint32_t state;
    uint32_t Next() {
        // The product wraps at 32 bits, as intended. The low bits of such a generator repeat after
        // short periods, so the lowest 8 are dropped.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double Unit() { return (Next() & 0xFFFF) / 65535.0; }
};

}  // namespace

cairo_surface_t* NewSurface(int w, int h) {
    // A zero or negative side becomes one pixel, so an empty rectangle still yields a usable
    // surface. It starts out transparent.
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
}

void SetColour(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void SetFont(cairo_t* cr, bool bold, double pixelSize) {
    cairo_set_font_face(cr, FontFace(bold));
    cairo_set_font_size(cr, pixelSize);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void DrawLabel(cairo_t* cr, const std::string& text, Rect rect, Colour colour, Align align) {
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // Subtracting the bearing puts the ink, not the pen, at the edge. Text 40 wide with bearing 1,
    // centred in 100, starts its pen at 30 - 1 = 29.
    double x = rect.x - ext.x_bearing;
    if (align == Align::Centre) x = rect.x + (rect.w - ext.width) / 2.0 - ext.x_bearing;
    if (align == Align::Right) x = rect.x + rect.w - ext.width - ext.x_bearing;
    // Centre on the font's ascent so labels of one size share a baseline.
    const double capHeight = font.ascent * 0.72;
    // With height 20 and capitals 10 high the baseline falls at 15, leaving 5 above and below
    // them.
    const double y = rect.y + (rect.h + capHeight) / 2.0;
    cairo_move_to(cr, std::round(x), std::round(y));
    SetColour(cr, colour);
    cairo_show_text(cr, text.c_str());
    cairo_new_path(cr);
}

// Only adds the outline to the path; the caller fills or strokes it.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // A radius above half the shorter side would make the corner arcs overlap.
    radius = std::min({radius, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double offset,
                double blur, double alpha) {
    cairo_save(cr);
    // Blur 1.5 and alpha 0.35 give 2 steps: three shapes grown by 1.5, 0.75 and 0, each with alpha
    // 0.117, which build up to about 0.31 where they overlap. The minimum of 1 keeps the division
    // by steps valid when blur is 0.
    const int steps = std::max(1, int(std::ceil(blur)));
    // Concentric shapes, each adding a little alpha, approximate a gaussian edge.
    for (int i = steps; i >= 0; --i) {
        const double grow = blur * i / steps;
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / (steps + 1));
        RoundedRect(cr, x + offset - grow / 2, y + offset - grow / 2, w + grow, h + grow,
                    radius + grow / 2);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void FillVertical(cairo_t* cr, double y0, double y1, Colour top, Colour bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // The path survives so that a caller can stroke the same outline; otherwise it must be cleared
    // before the next shape is added.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

void PaintFelt(cairo_t* cr, Rect rect) {
    cairo_save(cr);
    cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
    cairo_clip(cr);
    const double cx = rect.x + rect.w / 2.0, cy = rect.y + rect.h * 0.42;
    // At 240 x 320 the radius is 248 and the farthest corner about 221 away, so the corners stop
    // short of the last colour.
    const double radius = std::hypot(rect.w, rect.h) * 0.62;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(p, 0, palette::FeltLight.r, palette::FeltLight.g,
                                     palette::FeltLight.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, palette::Felt.r, palette::Felt.g, palette::Felt.b);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::FeltDark.r, palette::FeltDark.g,
                                     palette::FeltDark.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);

    // Fine grain of the cloth.
    cairo_surface_t* grain = NewSurface(rect.w, rect.h);
    cairo_surface_flush(grain);
    unsigned char* data = cairo_image_surface_get_data(grain);
    const int stride = cairo_image_surface_get_stride(grain);
    // Position and size make the seed, so the same rectangle repeats its grain.
    Lcg random{uint32_t(rect.x * 7919 + rect.y * 104729 + rect.w * 31 + rect.h)};
    for (int y = 0; y < rect.h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < rect.w; ++x) {
            const uint32_t n = random.Next();
            // Alpha runs from 0 to 21 of 255, about 8 percent at most; bit 20 picks white or
            // black.
            const uint32_t a = n % 22;
            // Premultiplied: white or black specks of small alpha.
            row[x] = (n & 0x100000) ? (a << 24) | (a << 16) | (a << 8) | a : (a << 24);
        }
    }
    cairo_surface_mark_dirty(grain);
    cairo_set_source_surface(cr, grain, rect.x, rect.y);
    cairo_paint(cr);
    cairo_surface_destroy(grain);
    cairo_restore(cr);
}

void PaintWoodFrame(cairo_t* cr, Rect rect, double t) {
    cairo_save(cr);
    // Under this rule the inner rectangle cuts a hole in the outer one, leaving a ring t thick. It
    // serves as both clip and fill, so the grain lines can cross the whole rectangle without
    // marking the middle.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
    cairo_rectangle(cr, rect.x + t, rect.y + t, rect.w - 2 * t, rect.h - 2 * t);
    cairo_clip_preserve(cr);
    cairo_pattern_t* p =
        cairo_pattern_create_linear(rect.x, rect.y, rect.x + rect.w * 0.3, rect.y + rect.h);
    cairo_pattern_add_color_stop_rgb(p, 0, palette::WoodLight.r, palette::WoodLight.g,
                                     palette::WoodLight.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, palette::Wood.r, palette::Wood.g, palette::Wood.b);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::WoodDark.r, palette::WoodDark.g,
                                     palette::WoodDark.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Grain lines along the frame.
    Lcg random{uint32_t(rect.w * 13 + rect.h)};
    cairo_set_line_width(cr, 0.6);
    for (int i = 0; i < 60; ++i) {
        // The order of the random draws fixes the pattern; moving one changes the grain.
        const double y = rect.y + random.Unit() * rect.h;
        const double x = rect.x + random.Unit() * rect.w;
        cairo_set_source_rgba(cr, 0.1, 0.04, 0.0, 0.10 + 0.12 * random.Unit());
        cairo_move_to(cr, rect.x, y);
        cairo_curve_to(cr, rect.x + rect.w * 0.3, y + 2, rect.x + rect.w * 0.7, y - 2,
                       rect.x + rect.w, y + 1);
        cairo_stroke(cr);
        cairo_move_to(cr, x, rect.y);
        cairo_curve_to(cr, x + 2, rect.y + rect.h * 0.3, x - 2, rect.y + rect.h * 0.7, x + 1,
                       rect.y + rect.h);
        cairo_stroke(cr);
    }
    // The bevels are bound only by the surface; the final restore brings back the caller's clip.
    cairo_reset_clip(cr);
    // Bevels: light on the outer top-left, dark on the inner edge.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.35);
    // The half-pixel offset centres the line on one row of pixels instead of smearing it over two.
    cairo_rectangle(cr, rect.x + 0.5, rect.y + 0.5, rect.w - 1, rect.h - 1);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_rectangle(cr, rect.x + t - 0.5, rect.y + t - 0.5, rect.w - 2 * t + 1, rect.h - 2 * t + 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void PaintButton(cairo_t* cr, int w, int h, const std::string& label, bool pressed) {
    cairo_save(cr);
    const double radius = std::min(7.0, h / 3.0);
    const double inset = 1.0;
    // At rest one more row is left free below for the shadow. For h = 24 the button covers rows 1
    // to 21 at rest and 2 to 23 when pressed.
    const double bw = w - 2 * inset, bh = h - 2 * inset - (pressed ? 0 : 1);
    const double dy = pressed ? 1.0 : 0.0;
    if (!pressed) SoftShadow(cr, inset, inset, bw, bh, radius, 1.0, 1.5, 0.35);
    // Rim.
    RoundedRect(cr, inset, inset + dy, bw, bh, radius);
    SetColour(cr, pressed ? palette::PressedDeep : palette::GoldDeep);
    cairo_fill(cr);
    // Face.
    RoundedRect(cr, inset + 1, inset + 1 + dy, bw - 2, bh - 2, radius - 1);
    if (pressed) {
        FillVertical(cr, inset + dy, inset + dy + bh, Rgb(190, 163, 116), palette::Pressed);
    } else {
        FillVertical(cr, inset, inset + bh, Rgb(255, 238, 160), palette::Gold);
    }
    // FillVertical keeps its path; left in place, the face would be filled again with the gloss.
    cairo_new_path(cr);
    // Gloss on the upper half of a button at rest.
    if (!pressed) {
        RoundedRect(cr, inset + 2, inset + 2, bw - 4, bh / 2 - 1, radius - 2);
        FillVertical(cr, inset + 2, inset + bh / 2, Rgb(255, 255, 255, 0.45),
                     Rgb(255, 255, 255, 0.05));
        cairo_new_path(cr);
    }
    if (!label.empty()) {
        // Half the height within limits: 24 gives 12, while 40 is held at 14.
        const double size = std::clamp(h * 0.5, 9.0, 14.0);
        SetFont(cr, true, size);
        Rect r{int(inset), int(inset + dy), int(bw), int(bh)};
        // The pale copy goes first and one pixel lower, so the ink covers it and the text looks
        // engraved.
        if (!pressed) {
            DrawLabel(cr, label, Rect{r.x, r.y + 1, r.w, r.h}, Rgb(255, 250, 220, 0.7),
                      Align::Centre);
        }
        DrawLabel(cr, label, r, palette::Ink, Align::Centre);
    }
    cairo_restore(cr);
}

cairo_surface_t* Crop(cairo_surface_t* source, Rect rect) {
    cairo_surface_t* out = NewSurface(rect.w, rect.h);
    cairo_t* cr = cairo_create(out);
    // The negative offset moves the rectangle's corner to the origin; areas beyond the source stay
    // transparent.
    cairo_set_source_surface(cr, source, -rect.x, -rect.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return out;
}

cairo_surface_t* ButtonOver(cairo_surface_t* background, Rect rect, const std::string& label,
                            bool pressed) {
    // Painting on a copy leaves the background unchanged and lets it show around the rounded
    // corners.
    cairo_surface_t* out = background ? Crop(background, rect) : NewSurface(rect.w, rect.h);
    cairo_t* cr = cairo_create(out);
    PaintButton(cr, rect.w, rect.h, label, pressed);
    cairo_destroy(cr);
    return out;
}

cairo_surface_t* PaintCommonBackground() {
    cairo_surface_t* s = NewSurface(240, 320);
    cairo_t* cr = cairo_create(s);
    PaintFelt(cr, Rect{0, 0, 240, 320});
    PaintWoodFrame(cr, Rect{0, 0, 240, 320}, 6);
    // A thin gold inlay inside the frame.
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(255, 220, 83, 0.55));
    // The line fills columns 8 and 231, 8 pixels in from either side, and leaves 2 pixels of felt
    // between it and the frame.
    cairo_rectangle(cr, 8.5, 8.5, 223, 303);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return s;
}

}  // namespace builder
