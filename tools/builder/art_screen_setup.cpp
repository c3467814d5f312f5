// The player setup's pictures (sheet 03 with frame table 02, bitmaps 2151..2211): the
// buttons, the 29-frame seat-count counter and the seat rows.
#include <cmath>
#include <string>
#include <vector>

#include "builder.h"

namespace builder {
namespace {

constexpr int SetupForm = 1200;
constexpr int FirstButton = 1201, LastButton = 1212;
constexpr int CountCell = 1220;
constexpr int FirstRowCell = 1216;
constexpr int CountFrames = 29;

// Frames of the counter at rest for counts 0..5; 0 and 5 are the ends of a refused step.
constexpr int RestFrame[6] = {0, 8, 12, 16, 20, 28};

// A seat row: number badge, white slot behind the name box, and a darker plate for the
// person/computer toggle. Rows of seats that do not play are drawn dimmed.
cairo_surface_t* PaintSeatRow(const Context& ctx, cairo_surface_t* background, int seat,
                              bool playing) {
    const Rect row = ObjectRect(ctx, SetupForm, FirstRowCell + seat);
    const Rect name = ObjectRect(ctx, SetupForm, 1230 + seat);
    cairo_surface_t* s = Crop(background, row);
    cairo_t* cr = cairo_create(s);

    SoftShadow(cr, 1, 1, row.w - 3, row.h - 3, 5, 1.5, 2.0, 0.4);
    RoundedRect(cr, 1, 1, row.w - 3, row.h - 3, 5);
    if (playing) {
        FillVertical(cr, 1, row.h - 2, palette::WoodLight, palette::Wood);
    } else {
        FillVertical(cr, 1, row.h - 2, Rgb(70, 60, 52), Rgb(48, 40, 34));
    }
    SetColour(cr, playing ? palette::GoldDeep : Rgb(90, 80, 70));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // Seat number in a round badge.
    const double bx = 17, by = row.h / 2.0 - 0.5, br = 10;
    cairo_arc(cr, bx, by, br, 0, 2 * M_PI);
    if (playing) {
        FillVertical(cr, by - br, by + br, palette::Gold, palette::GoldDeep);
    } else {
        FillVertical(cr, by - br, by + br, Rgb(140, 130, 118), Rgb(100, 92, 84));
    }
    SetFont(cr, true, 13);
    DrawLabel(cr, std::to_string(seat + 1),
              Rect{int(bx - br), int(by - br), int(2 * br), int(2 * br)},
              playing ? palette::Ink : Rgb(60, 54, 48), Align::Centre);

    // The slot under the name box (the box itself draws its text over this).
    const double nx = name.x - row.x - 1, ny = name.y - row.y - 1;
    RoundedRect(cr, nx, ny, name.w + 2, name.h + 2, 3);
    if (playing) {
        SetColour(cr, palette::Paper);
        cairo_fill_preserve(cr);
        SetColour(cr, Rgb(120, 90, 50));
    } else {
        SetColour(cr, Rgb(96, 88, 80));
        cairo_fill_preserve(cr);
        SetColour(cr, Rgb(70, 62, 56));
    }
    cairo_stroke(cr);
    if (!playing) {
        SetFont(cr, false, 10);
        DrawLabel(cr, "not playing", Rect{int(nx) + 4, int(ny), name.w, name.h + 2},
                  Rgb(176, 168, 156), Align::Left);
    }
    cairo_destroy(cr);
    return s;
}

// The counter: a wooden frame with an ivory window in which the number of seats rolls.
void PaintCounterFrame(cairo_t* cr, const Rect& r) {
    SoftShadow(cr, 1, 1, r.w - 3, r.h - 3, 6, 1.5, 2.0, 0.45);
    RoundedRect(cr, 1, 1, r.w - 3, r.h - 3, 6);
    FillVertical(cr, 1, r.h - 2, palette::WoodLight, palette::WoodDark);
    RoundedRect(cr, 5, 4, r.w - 11, r.h - 9, 4);
    FillVertical(cr, 4, r.h - 5, palette::Ivory, palette::IvoryShade);
}

std::string SeatsText(int count) {
    return count == 1 ? "player" : "players";
}

// One frame of the counter; `value` is fractional between two counts while it rolls,
// `bump` > 0 shows a refused step past the lowest or highest count.
cairo_surface_t* PaintCounter(cairo_surface_t* background, const Rect& r, double value, double bump,
                              const char* limit) {
    cairo_surface_t* s = Crop(background, r);
    cairo_t* cr = cairo_create(s);
    PaintCounterFrame(cr, r);
    cairo_save(cr);
    RoundedRect(cr, 5, 4, r.w - 11, r.h - 9, 4);
    cairo_clip(cr);

    const int lower = int(std::floor(value));
    const double t = value - lower;
    const double windowH = r.h - 9;
    const double shake = bump > 0 ? std::sin(bump * 9.0) * 4.0 * bump : 0.0;
    for (int k = 0; k < 2; ++k) {
        const int count = lower + k;
        if (count < 1 || count > 4) continue;
        const double offset = (k - t) * windowH;
        SetFont(cr, true, 24);
        DrawLabel(cr, std::to_string(count),
                  Rect{8 + int(shake), int(4 + offset), 30, int(windowH)}, palette::Ink,
                  Align::Centre);
        SetFont(cr, false, 13);
        DrawLabel(cr, SeatsText(count),
                  Rect{38 + int(shake), int(4 + offset), r.w - 46, int(windowH)}, palette::Ink,
                  Align::Left);
    }
    if (bump > 0) {
        cairo_set_source_rgba(cr, 0.75, 0.1, 0.05, 0.35 * bump);
        cairo_paint(cr);
        SetFont(cr, true, 9);
        DrawLabel(cr, limit, Rect{r.w - 34, 4, 26, 12}, Rgb(150, 20, 10, bump), Align::Right);
    }
    cairo_restore(cr);
    cairo_destroy(cr);
    return s;
}

// The small toggles and the +/- buttons carry their own legends: the shared face's label
// size is too large for a 56-pixel button.
cairo_surface_t* SetupButton(cairo_surface_t* under, const ObjectLayout& object, bool pressed) {
    const bool small = object.id >= 1203;
    if (!small) return ButtonOver(under, object.rect, object.label, pressed);
    cairo_surface_t* face = ButtonOver(under, object.rect, "", pressed);
    cairo_t* cr = cairo_create(face);
    std::string legend = object.label;
    double size = 11;
    if (object.id == 1203 || object.id == 1204) {
        legend = object.id == 1203 ? "+" : "\u2212";
        size = 20;
    }
    SetFont(cr, true, size);
    const int shift = pressed ? 1 : 0;
    DrawLabel(cr, legend, Rect{shift, shift - 1, object.rect.w, object.rect.h}, palette::Ink,
              Align::Centre);
    cairo_destroy(cr);
    return face;
}

bool BuildSetup(const Context& ctx) {
    cairo_surface_t* background = PaintCommonBackground();
    const FormLayout& form = Layout(ctx, SetupForm);

    // Rows first: the toggles of a playing row are drawn over its row picture.
    std::vector<cairo_surface_t*> rows;
    for (int seat = 0; seat < 4; ++seat) {
        rows.push_back(PaintSeatRow(ctx, background, seat, false));  // 2204 + 2i
        rows.push_back(PaintSeatRow(ctx, background, seat, true));   // 2205 + 2i
    }

    std::vector<cairo_surface_t*> frames;
    for (int id = FirstButton; id <= LastButton; ++id) {
        const ObjectLayout* object = form.Find(id);
        if (!object) {
            Error("form 1200 has no object %d", id);
            return false;
        }
        cairo_surface_t* under = background;
        cairo_surface_t* composed = nullptr;
        if (id >= 1205) {
            // A toggle stands on the playing row of its seat.
            const int seat = (id - 1205) / 2;
            const Rect row = ObjectRect(ctx, SetupForm, FirstRowCell + seat);
            composed = Crop(background, Rect{0, 0, 240, 320});
            cairo_t* cr = cairo_create(composed);
            cairo_set_source_surface(cr, rows[2 * seat + 1], row.x, row.y);
            cairo_paint(cr);
            cairo_destroy(cr);
            under = composed;
        }
        for (int pressed = 0; pressed < 2; ++pressed) {
            frames.push_back(SetupButton(under, *object, pressed != 0));
        }
        if (composed) cairo_surface_destroy(composed);
    }

    // The computer toggle's faces for the levels beside the classic player ("CPU"): the
    // expert and the beginner, 2230 + 4 x seat (+ 2 for the beginner, + 1 pressed).
    bool levelsOk = true;
    for (int seat = 0; seat < 4 && levelsOk; ++seat) {
        const ObjectLayout* toggle = form.Find(1205 + 2 * seat);
        const Rect row = ObjectRect(ctx, SetupForm, FirstRowCell + seat);
        cairo_surface_t* composed = Crop(background, Rect{0, 0, 240, 320});
        cairo_t* cr = cairo_create(composed);
        cairo_set_source_surface(cr, rows[2 * seat + 1], row.x, row.y);
        cairo_paint(cr);
        cairo_destroy(cr);
        for (int level = 0; level < 2 && levelsOk; ++level) {
            ObjectLayout face = *toggle;
            face.label = level == 0 ? "Expert" : "Novice";
            for (int pressed = 0; pressed < 2 && levelsOk; ++pressed) {
                cairo_surface_t* picture = SetupButton(composed, face, pressed != 0);
                levelsOk = WriteIndexBitmap(ctx, 2230 + 4 * seat + 2 * level + pressed, picture);
                cairo_surface_destroy(picture);
            }
        }
        cairo_surface_destroy(composed);
    }
    if (!levelsOk) return false;

    // The counter: frames 0..8 run from the refused "fewer" end to one seat, 8..20 roll
    // through the counts, 20..28 run on to the refused "more" end.
    const Rect counter = ObjectRect(ctx, SetupForm, CountCell);
    for (int f = 0; f < CountFrames; ++f) {
        double value = 1, bump = 0;
        const char* limit = "";
        if (f <= RestFrame[1]) {
            bump = (RestFrame[1] - f) / 8.0;
            limit = "MIN";
        } else if (f <= RestFrame[4]) {
            value = 1 + (f - RestFrame[1]) / 4.0;
        } else {
            value = 4;
            bump = (f - RestFrame[4]) / 8.0;
            limit = "MAX";
        }
        frames.push_back(PaintCounter(background, counter, value, bump, limit));
    }
    for (cairo_surface_t* row : rows) frames.push_back(row);

    const bool ok = WriteSheet(ctx, DataName(3), DataName(2), frames);
    for (cairo_surface_t* f : frames) cairo_surface_destroy(f);
    cairo_surface_destroy(background);
    return ok;
}

BUILDER_STEP("60-setup", BuildSetup);

}  // namespace
}  // namespace builder
