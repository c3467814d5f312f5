// The picture screen (sheet 05 with frame table 04): bitmap 2007 is the whole screen, a
// gilded frame hanging on the card-room wall; 2001..2006 are the six frames of the
// throw inside it, five dice rolling across the felt and coming to rest as a General.
#include <cmath>
#include <vector>

#include "art_screen_die.h"
#include "builder.h"

namespace builder {
namespace {

constexpr int PictureForm = 1100;
constexpr int AnimationArea = 1101;
constexpr int ThrowFrames = 6;

// The wall, the frame round the animation area and the captions.
cairo_surface_t* PaintWall(const Rect& area) {
    cairo_surface_t* s = PaintCommonBackground();
    cairo_t* cr = cairo_create(s);

    SetFont(cr, true, 20);
    DrawLabel(cr, "Quillomar", Rect{0, 28, 240, 36}, palette::Gold, Align::Centre);
    SetFont(cr, false, 11);
    DrawLabel(cr, "the card-room dice game", Rect{0, 58, 240, 16}, palette::Ivory, Align::Centre);

    const double border = 9;
    SoftShadow(cr, area.x - border, area.y - border, area.w + 2 * border, area.h + 2 * border, 3, 3,
               4, 0.55);
    cairo_new_path(cr);
    cairo_rectangle(cr, area.x - border, area.y - border, area.w + 2 * border, area.h + 2 * border);
    cairo_pattern_t* gilt = cairo_pattern_create_linear(
        area.x - border, area.y - border, area.x + area.w + border, area.y + area.h + border);
    cairo_pattern_add_color_stop_rgb(gilt, 0.0, 1.0, 0.9, 0.45);
    cairo_pattern_add_color_stop_rgb(gilt, 0.45, 0.8, 0.6, 0.16);
    cairo_pattern_add_color_stop_rgb(gilt, 0.7, 1.0, 0.86, 0.33);
    cairo_pattern_add_color_stop_rgb(gilt, 1.0, 0.62, 0.44, 0.1);
    cairo_set_source(cr, gilt);
    cairo_fill(cr);
    cairo_pattern_destroy(gilt);
    cairo_rectangle(cr, area.x - 2, area.y - 2, area.w + 4, area.h + 4);
    SetColour(cr, palette::WoodDark);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(255, 244, 190, 0.8));
    cairo_rectangle(cr, area.x - border + 1.5, area.y - border + 1.5, area.w + 2 * border - 3,
                    area.h + 2 * border - 3);
    cairo_stroke(cr);

    // The plate under the frame and the way back.
    const double plateY = area.y + area.h + border + 10;
    RoundedRect(cr, 70, plateY, 100, 18, 3);
    FillVertical(cr, plateY, plateY + 18, palette::Gold, palette::GoldDeep);
    SetFont(cr, true, 10);
    DrawLabel(cr, "General!", Rect{70, int(plateY), 100, 18}, palette::Ink, Align::Centre);
    SetFont(cr, false, 10);
    DrawLabel(cr, "Tap anywhere to return", Rect{0, 284, 240, 16}, palette::Ivory, Align::Centre);

    // The felt inside the frame, as the first throw frame finds it.
    cairo_rectangle(cr, area.x, area.y, area.w, area.h);
    cairo_clip(cr);
    PaintFelt(cr, area);
    cairo_destroy(cr);
    return s;
}

// One frame of the throw: dice travel from the left edge to their resting places,
// turning less and less, and show their final six only in the last frame.
cairo_surface_t* PaintThrow(cairo_surface_t* wall, const Rect& area, int frame) {
    cairo_surface_t* s = Crop(wall, area);
    cairo_t* cr = cairo_create(s);
    const double t = (frame + 1) / double(ThrowFrames);
    const double ease = 1 - std::pow(1 - t, 2.2);
    static const double restX[5] = {30, 58, 86, 114, 72};
    static const double restY[5] = {48, 40, 52, 44, 88};
    static const int tumbling[5][ThrowFrames] = {
        {2, 5, 1, 3, 4, 6}, {4, 1, 6, 2, 5, 6}, {1, 3, 5, 4, 2, 6},
        {5, 2, 4, 6, 1, 6}, {3, 6, 2, 1, 5, 6},
    };
    for (int d = 0; d < 5; ++d) {
        const double lag = d * 0.08;
        const double e = std::max(0.0, std::min(1.0, (ease - lag) / (1 - lag)));
        const double x = -20 + (restX[d] + 10 + 20) * e;
        const double y = restY[d] + 8 + std::sin(e * M_PI * 2.5) * (1 - e) * 14;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, (1 - e) * (3.0 + d));
        PaintDieFace(cr, 24, tumbling[d][frame]);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return s;
}

bool BuildPictureScreen(const Context& ctx) {
    const Rect area = ObjectRect(ctx, PictureForm, AnimationArea);
    cairo_surface_t* wall = PaintWall(area);
    std::vector<cairo_surface_t*> frames;
    for (int f = 0; f < ThrowFrames; ++f) frames.push_back(PaintThrow(wall, area, f));
    frames.push_back(Crop(wall, Rect{0, 0, 240, 320}));  // 2007, the whole screen
    const bool ok = WriteSheet(ctx, DataName(5), DataName(4), frames);
    for (cairo_surface_t* f : frames) cairo_surface_destroy(f);
    cairo_surface_destroy(wall);
    return ok;
}

BUILDER_STEP("60-picture-screen", BuildPictureScreen);

}  // namespace
}  // namespace builder
