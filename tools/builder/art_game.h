// Art of the game table shared by its picture steps: the tray colour the dice stand on,
// the die renderer and the rotation that the dice strip follows.
#pragma once

#include <cairo.h>

#include <array>

#include "builder.h"

namespace builder::table_art {

constexpr int GameTableForm = 1000;

// The dice strip is opaque and blitted over the tray, so the tray is one flat colour
// wherever a die can stand.
constexpr Colour TrayColour = Rgb(24, 84, 50);

constexpr int DieFrameCount = 32;
// Frame that shows face 1..6 upright.
constexpr std::array<int, 6> FaceFrames = {16, 24, 4, 12, 8, 0};

// The rotation of the die at a frame of the strip: a 3 x 3 matrix taking the die's own
// axes to the viewer's (x right, y up, z towards the viewer).
using Matrix = std::array<std::array<double, 3>, 3>;
Matrix DieOrientation(int frame);
// The face (1..6) turned towards the viewer by an orientation that is a whole quarter
// turn, or 0 when no face looks straight at the viewer.
int FrontFace(const Matrix& orientation);

// One frame of the die, size x size pixels, over the tray colour, with its shadow.
cairo_surface_t* RenderDieFrame(int frame, int size);

}  // namespace builder::table_art
