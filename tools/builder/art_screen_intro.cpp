// The intro's two animations (sheet 01 with frame table 00, bitmaps 2051..2082): a
// felt plaque on which "QUILL MAR" gathers letter by letter, then a die that tumbles into
// the gap and lands as the "O".
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art_screen_die.h"
#include "builder.h"

namespace builder {
namespace {

// Where the intro draws its frames (the intro's handler draws them there): a title card
// across the middle of the felt (bitmap 2029, the intro's background), the die's frames
// inside it.
constexpr int PlaqueX = 8, PlaqueY = 92, PlaqueW = 224, PlaqueH = 136;
constexpr int DieX = 96, DieY = 132, DieSize = 48;
constexpr int TitleFrames = 25;
constexpr int DieFrames = 7;

double Clamp01(double v) {
    return std::min(1.0, std::max(0.0, v));
}

// The plaque at the intro's screen position, drawn onto the full-screen felt so the
// frames can be cut from it at their own places.
void PaintPlaque(cairo_t* cr, double appear) {
    cairo_surface_t* felt = PaintCommonBackground();
    cairo_set_source_surface(cr, felt, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(felt);
    if (appear <= 0) return;
    const double scale = 0.7 + 0.3 * appear;
    cairo_save(cr);
    cairo_translate(cr, PlaqueX + PlaqueW / 2.0, PlaqueY + PlaqueH / 2.0);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -PlaqueW / 2.0, -PlaqueH / 2.0);
    cairo_push_group(cr);
    SoftShadow(cr, 3, 3, PlaqueW - 6, PlaqueH - 6, 9, 2.5, 3.0, 0.45);
    RoundedRect(cr, 2, 2, PlaqueW - 6, PlaqueH - 6, 9);
    FillVertical(cr, 2, PlaqueH - 4, palette::WoodLight, palette::WoodDark);
    RoundedRect(cr, 7, 7, PlaqueW - 16, PlaqueH - 16, 6);
    cairo_clip(cr);
    PaintFelt(cr, Rect{7, 7, PlaqueW - 16, PlaqueH - 16});
    cairo_reset_clip(cr);
    RoundedRect(cr, 7.5, 7.5, PlaqueW - 17, PlaqueH - 17, 6);
    SetColour(cr, palette::GoldDeep);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, Clamp01(appear * 1.4));
    cairo_restore(cr);
}

// "QUILL" left of the die's place and "MAR" right of it; each letter fades in from its
// own start frame, and a band of light sweeps across once all stand.
void PaintTitle(cairo_t* cr, double frame) {
    const std::string left = "QUILL", right = "MAR";
    SetFont(cr, true, 22);
    const double baseline = DieY + DieSize / 2.0 + 7;
    // The word ends at xEnd (towards the die) or starts at xStart.
    auto paintWord = [&](const std::string& word, double xStart, double xEnd, int firstLetter) {
        cairo_text_extents_t whole;
        cairo_text_extents(cr, word.c_str(), &whole);
        double x = xEnd > 0 ? xEnd - whole.x_advance : xStart;
        for (size_t i = 0; i < word.size(); ++i) {
            const std::string letter(1, word[i]);
            cairo_text_extents_t ext;
            cairo_text_extents(cr, letter.c_str(), &ext);
            const double alpha = Clamp01((frame - 5 - (firstLetter + int(i)) * 1.3) / 3.0);
            if (alpha > 0) {
                const double drop = (1 - alpha) * 6;
                cairo_move_to(cr, x + 1, baseline + 1 - drop);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.5 * alpha);
                cairo_show_text(cr, letter.c_str());
                cairo_move_to(cr, x, baseline - drop);
                cairo_pattern_t* gold = cairo_pattern_create_linear(0, baseline - 20, 0, baseline);
                cairo_pattern_add_color_stop_rgba(gold, 0, 1.0, 0.93, 0.6, alpha);
                cairo_pattern_add_color_stop_rgba(gold, 1, 0.85, 0.63, 0.15, alpha);
                cairo_set_source(cr, gold);
                cairo_show_text(cr, letter.c_str());
                cairo_pattern_destroy(gold);
            }
            x += ext.x_advance;
        }
    };
    // A line of small print over the name, with the plaque, and gold rules beside it.
    const double small = Clamp01((frame - 3) / 4.0);
    if (small > 0) {
        cairo_save(cr);
        SetFont(cr, false, 11);
        DrawLabel(cr, "the card-room dice game", Rect{PlaqueX, PlaqueY + 16, PlaqueW, 14},
                  Rgb(250, 244, 226, small), Align::Centre);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 1.0, 0.86, 0.33, 0.7 * small);
        const double ruleY = PlaqueY + 23.5;
        cairo_move_to(cr, PlaqueX + 16, ruleY);
        cairo_line_to(cr, PlaqueX + 32, ruleY);
        cairo_move_to(cr, PlaqueX + PlaqueW - 32, ruleY);
        cairo_line_to(cr, PlaqueX + PlaqueW - 16, ruleY);
        cairo_stroke(cr);
        cairo_restore(cr);
        SetFont(cr, true, 22);
    }
    // Under the name, once the letters stand: who plays.
    const double tagline = Clamp01((frame - 15) / 4.0);
    if (tagline > 0) {
        cairo_save(cr);
        SetFont(cr, true, 10);
        DrawLabel(cr, "for one to four players", Rect{PlaqueX, DieY + DieSize + 10, PlaqueW, 14},
                  Rgb(255, 220, 83, tagline), Align::Centre);
        cairo_restore(cr);
        SetFont(cr, true, 22);
    }
    paintWord(left, 0, DieX - 3, 0);
    paintWord(right, DieX + DieSize + 3, 0, int(left.size()));

    // The socket the die will land in.
    const double socket = Clamp01((frame - 14) / 4.0);
    if (socket > 0) {
        RoundedRect(cr, DieX + 5, DieY + 5, DieSize - 10, DieSize - 10, 7);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.25 * socket);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1.0, 0.86, 0.33, 0.6 * socket);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }

    // A sweep of light over the letters in the last frames.
    const double sweep = (frame - 17) / 7.0;
    if (sweep > 0 && sweep < 1.2) {
        const double cx = PlaqueX + sweep * PlaqueW;
        cairo_pattern_t* shine = cairo_pattern_create_linear(cx - 18, 0, cx + 18, 0);
        cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(shine, 0.5, 1, 1, 0.85, 0.35);
        cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
        RoundedRect(cr, PlaqueX + 7, PlaqueY + 7, PlaqueW - 16, PlaqueH - 16, 6);
        cairo_set_source(cr, shine);
        cairo_fill(cr);
        cairo_pattern_destroy(shine);
    }
}

cairo_surface_t* TitleCanvas(int frame) {
    cairo_surface_t* canvas = NewSurface(240, 320);
    cairo_t* cr = cairo_create(canvas);
    PaintPlaque(cr, Clamp01(frame / 6.0));
    if (frame >= 3) PaintTitle(cr, frame);
    cairo_destroy(cr);
    return canvas;
}

bool BuildIntro(const Context& ctx) {
    std::vector<cairo_surface_t*> frames(TitleFrames + DieFrames, nullptr);

    // Bitmaps 2058..2082 (sheet frames 7..31): the plaque and the letters.
    for (int k = 0; k < TitleFrames; ++k) {
        cairo_surface_t* canvas = TitleCanvas(k);
        frames[DieFrames + k] = Crop(canvas, Rect{PlaqueX, PlaqueY, PlaqueW, PlaqueH});
        cairo_surface_destroy(canvas);
    }

    // Bitmaps 2051..2057 (sheet frames 0..6): the die tumbles down into the socket,
    // over the finished plaque, and settles showing five.
    cairo_surface_t* finished = TitleCanvas(TitleFrames + 6);
    static const int faces[DieFrames] = {3, 6, 2, 4, 1, 6, 5};
    for (int j = 0; j < DieFrames; ++j) {
        const double t = j / double(DieFrames - 1);
        cairo_surface_t* canvas = NewSurface(240, 320);
        cairo_t* cr = cairo_create(canvas);
        cairo_set_source_surface(cr, finished, 0, 0);
        cairo_paint(cr);
        cairo_rectangle(cr, DieX, DieY, DieSize, DieSize);
        cairo_clip(cr);
        const double ease = 1 - (1 - t) * (1 - t);
        const double size = 36 + (1 - ease) * 10;
        cairo_translate(cr, DieX + DieSize / 2.0, DieY + DieSize / 2.0 - (1 - ease) * 4);
        cairo_rotate(cr, (1 - ease) * 2.4);
        PaintDieFace(cr, size, faces[j]);
        cairo_destroy(cr);
        frames[j] = Crop(canvas, Rect{DieX, DieY, DieSize, DieSize});
        cairo_surface_destroy(canvas);
    }
    cairo_surface_destroy(finished);

    cairo_surface_t* felt = PaintCommonBackground();
    bool ok = WriteIndexBitmap(ctx, 2029, felt);
    cairo_surface_destroy(felt);
    ok = WriteSheet(ctx, DataName(1), DataName(0), frames) && ok;
    for (cairo_surface_t* f : frames) cairo_surface_destroy(f);
    return ok;
}

BUILDER_STEP("60-intro", BuildIntro);

}  // namespace
}  // namespace builder
