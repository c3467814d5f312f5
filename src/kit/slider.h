// Horizontal slider: a knob on a track over a range of whole values, moved with the pen.
#pragma once

#include "kit/kit.h"

namespace kit {

class Slider : public Widget {
public:
    Slider(Widget* parent, int x, int y, int width, int height);
    ~Slider() override;

    void SetRange(int lowest, int highest);
    // A value outside the range is ignored.
    void SetValue(int value);
    int GetValue() const { return value_; }
    int Lowest() const { return lowest_; }
    int Highest() const { return highest_; }

    void Draw(SDL_Surface* target, int sx, int sy) override;

protected:
    void PenDown(int localX, int localY) override;
    void PenMove(int localX, int localY) override;

private:
    int ValueAt(int localX) const;
    int lowest_ = 0;
    int highest_ = 10;
    int value_ = 0;
    // What lies under the slider, taken at its first drawing: the knob moves over the
    // form's picture, so each drawing starts from that picture again.
    SDL_Surface* under_ = nullptr;
};

}  // namespace kit
