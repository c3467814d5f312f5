// A flat ivory die face with pips, shared by the intro and the picture screen.
#include "art_screen_die.h"

#include <cmath>

#include "builder.h"

namespace builder {

// Draws a die face around the origin, so that a caller can translate and rotate the context first
// and have the shadow, body and pips move as one. Everything scales with size except the rim width
// and some shadow settings. The face number indexes the pip table directly, so it must stay within
// 0..6, and 0 leaves the die blank.
void PaintDieFace(cairo_t* cr, double size, int face) {
    const double half = size / 2;
    SoftShadow(cr, -half, -half, size, size, size * 0.2, 2.5, 3.0, 0.5);
    RoundedRect(cr, -half, -half, size, size, size * 0.2);
    FillVertical(cr, -half, half, palette::Ivory, palette::IvoryShade);
    SetColour(cr, Rgb(150, 130, 96));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    // Column and row of each pip on a 3 x 3 grid, indexed by face.
    static const int pips[7][7][2] = {
        {},
        {{1, 1}},
        {{0, 0}, {2, 2}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
    };
    const double step = size * 0.28;
    const double radius = size * 0.085;
    for (int i = 0; i < face; ++i) {
        // Subtracting 1 centres the grid: at size 24 the step is 6.72, so column 0 lies at -6.72
        // and column 2 at 6.72.
        const double px = (pips[face][i][0] - 1) * step;
        const double py = (pips[face][i][1] - 1) * step;
        cairo_arc(cr, px, py, radius, 0, 2 * M_PI);
        cairo_pattern_t* pip = cairo_pattern_create_radial(px - radius * 0.3, py - radius * 0.3,
                                                           radius * 0.1, px, py, radius);
        cairo_pattern_add_color_stop_rgb(pip, 0, 0.45, 0.12, 0.1);
        cairo_pattern_add_color_stop_rgb(pip, 1, 0.2, 0.04, 0.03);
        cairo_set_source(cr, pip);
        cairo_fill(cr);
        cairo_pattern_destroy(pip);
    }
}

}  // namespace builder
