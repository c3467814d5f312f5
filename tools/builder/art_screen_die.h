// A flat ivory die face with pips, shared by the intro and the picture screen.
#pragma once

#include <cairo.h>

namespace builder {

// Paints a die face of `size` pixels centred at the current origin, showing `face` pips
// (1..6), with a soft shadow below it.
void PaintDieFace(cairo_t* cr, double size, int face);

}  // namespace builder
