// Horizontal slider over a range of whole values.
#include "kit/slider.h"

#include <algorithm>

#include "kit/paint.h"

namespace kit {
namespace {

constexpr int KnobWidth = 9;
constexpr Colour Groove{96, 80, 56, 255};
constexpr Colour GrooveLight{236, 226, 200, 255};
constexpr Colour Knob{255, 220, 83, 255};
constexpr Colour Tick{110, 92, 64, 255};

}  // namespace

Slider::Slider(Widget* parent, int x, int y, int width, int height)
    : Widget(parent, x, y, width, height) {}

// The slider owns the saved picture, which stays null until the first Draw.
Slider::~Slider() {
    if (under_) SDL_FreeSurface(under_);
}

// A value outside the new range moves to the nearer end, where SetValue would have ignored it.
void Slider::SetRange(int lowest, int highest) {
    if (highest < lowest) std::swap(lowest, highest);
    lowest_ = lowest;
    highest_ = highest;
    value_ = std::clamp(value_, lowest_, highest_);
    SetRedraw(true);
}

void Slider::SetValue(int value) {
    if (value < lowest_ || value > highest_) return;
    if (value != value_) SetRedraw(true);
    value_ = value;
}

// The knob's centre runs from KnobWidth / 2 to width - 1 - KnobWidth / 2.
int Slider::ValueAt(int localX) const {
    // Rounds to the nearest value. At width 109 the span is 100; over 0 to 10, a pen at 57 gives
    // pos 53 and (530 + 50) / 100 = 5.
    int span = Width() - KnobWidth;
    int steps = highest_ - lowest_;
    if (span <= 0 || steps <= 0) return lowest_;
    int pos = std::clamp(localX - KnobWidth / 2, 0, span);
    return lowest_ + (pos * steps + span / 2) / span;
}

void Slider::PenDown(int localX, int) {
    SetValue(ValueAt(localX));
}
void Slider::PenMove(int localX, int) {
    SetValue(ValueAt(localX));
}

void Slider::Draw(SDL_Surface* target, int sx, int sy) {
    int w = Width();
    int h = Height();
    SDL_Rect place{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w),
                   static_cast<Uint16>(h)};
    // The first call copies the target before painting on it, so the background must already be
    // drawn there. Later calls put that copy back, which wipes the knob's old place.
    if (!under_) {
        under_ = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, target->format->BitsPerPixel,
                                      target->format->Rmask, target->format->Gmask,
                                      target->format->Bmask, target->format->Amask);
        if (under_) {
            SDL_Rect from = place;
            SDL_BlitSurface(target, &from, under_, nullptr);
        }
    } else {
        SDL_Rect to = place;
        SDL_BlitSurface(under_, nullptr, target, &to);
    }
    Widget::Draw(target, sx, sy);
    // The knob stops three rows above the bottom, clear of the ticks in the last two.
    int knobH = std::max(4, h - 3);
    int grooveY = sy + knobH / 2 - 1;
    paint::Fill(target, sx + KnobWidth / 2, grooveY, w - KnobWidth + 1, 4, Groove);
    paint::Fill(target, sx + KnobWidth / 2 + 1, grooveY + 1, w - KnobWidth - 1, 2, GrooveLight);
    int span = w - KnobWidth;
    int steps = highest_ - lowest_;
    // Ticks need three pixels or more apiece: a span of 100 shows them for up to 33 steps.
    if (steps > 0 && steps <= span / 3) {
        for (int v = 0; v <= steps; ++v) {
            // The same division as for knobX, shifted by half a knob, so the knob's centre line
            // lands exactly on the tick of its value.
            int tx = sx + KnobWidth / 2 + v * span / steps;
            paint::Fill(target, tx, sy + h - 2, 1, 2, Tick);
        }
    }
    int knobX = sx + (steps > 0 ? (value_ - lowest_) * span / steps : 0);
    paint::Bevel(target, knobX, sy, KnobWidth, knobH, Knob, false);
    paint::Fill(target, knobX + KnobWidth / 2, sy + 3, 1, std::max(0, knobH - 6), Tick);
}

}  // namespace kit
