// Vertical scroll bar: arrows at both ends, a track and a thumb, with a value-changed signal.
#pragma once

#include "kit/kit.h"

namespace kit {

class ScrollBar : public Widget {
public:
    using ValueChanged = void (*)(ScrollBar* bar);

    ScrollBar(Widget* parent, int x, int y, int width, int height);
    ~ScrollBar() override;

    void SetRange(int lowest, int highest);
    // How far a press on the track moves the thumb; 0 (the default) an eighth of the range.
    void SetPageStep(int steps) { pageStep_ = steps; }
    // Kept within the range; the signal fires when the value changes.
    void SetValue(int value);
    int GetValue() const { return value_; }
    int Lowest() const { return lowest_; }
    int Highest() const { return highest_; }
    void ConnectValueChanged(ValueChanged callback) { changed_ = callback; }

    void Draw(SDL_Surface* target, int sx, int sy) override;

protected:
    void PenDown(int localX, int localY) override;
    void PenMove(int localX, int localY) override;
    void PenUp(int localX, int localY) override;
    bool Wheel(int steps) override;

private:
    enum class Part { None, UpArrow, DownArrow, Track, Thumb };
    int ArrowSize() const;
    int ThumbSize() const;
    int ThumbTop() const;
    int ValueAtThumbTop(int top) const;
    static void Repeat(void* user);
    int lowest_ = 0;
    int highest_ = 100;
    int value_ = 0;
    ValueChanged changed_ = nullptr;
    Part held_ = Part::None;
    int grabOffset_ = 0;
    int repeatTimer_ = -1;
    int repeatStep_ = 0;
    int pageStep_ = 0;
};

}  // namespace kit
