// Vertical scroll bar with arrows, a track and a thumb.
#include "kit/scroll_bar.h"

#include <algorithm>

#include "kit/paint.h"

namespace kit {
namespace {

constexpr uint32_t RepeatDelayMs = 350;
constexpr uint32_t RepeatMs = 80;
constexpr Colour TrackColour{226, 218, 198, 255};
constexpr Colour ButtonFace{214, 187, 137, 255};
constexpr Colour ThumbFace{255, 220, 83, 255};
constexpr Colour ArrowInk{70, 52, 30, 255};

}  // namespace

ScrollBar::ScrollBar(Widget* parent, int x, int y, int width, int height)
    : Widget(parent, x, y, width, height) {}

// The timer holds a bare pointer to this bar, so it must be gone before the bar is.
ScrollBar::~ScrollBar() {
    if (repeatTimer_ >= 0) RemoveTimer(repeatTimer_);
}

// Bounds may come in either order. The old value goes back through SetValue, which pulls it into
// the new range and signals if it moved: with value 50, a range of 0 to 20 gives 20 and one
// signal.
void ScrollBar::SetRange(int lowest, int highest) {
    if (highest < lowest) std::swap(lowest, highest);
    lowest_ = lowest;
    highest_ = highest;
    SetRedraw(true);
    SetValue(value_);
}

// An unchanged value returns before the signal, and the new value is stored before it, so a
// callback that sets the same value again does not recurse.
void ScrollBar::SetValue(int value) {
    value = std::clamp(value, lowest_, highest_);
    if (value == value_) return;
    value_ = value;
    SetRedraw(true);
    if (changed_ != nullptr) changed_(this);
}

// Capping at a third of the height leaves room for a track between the arrows on a short bar.
int ScrollBar::ArrowSize() const {
    return std::min(Width(), Height() / 3);
}

// A bar 20 wide and 100 high has a track of 60. Five positions give a thumb of 12, while 101
// positions would give 0 and are raised to 12. On a track shorter than 12 the lower limit drops to
// the track itself, since clamp needs its limits in order.
int ScrollBar::ThumbSize() const {
    int track = Height() - 2 * ArrowSize();
    int positions = highest_ - lowest_ + 1;
    return std::clamp(track / std::max(1, positions), std::min(12, track), track);
}

int ScrollBar::ThumbTop() const {
    int track = Height() - 2 * ArrowSize() - ThumbSize();
    int steps = highest_ - lowest_;
    return ArrowSize() + (steps > 0 ? (value_ - lowest_) * track / steps : 0);
}

// Inverse of ThumbTop, rounded to the nearest value. With arrows of 20, a travel of 48 and a range
// of 0 to 100, top 44 gives (24 * 100 + 24) / 48 = 50.
int ScrollBar::ValueAtThumbTop(int top) const {
    int track = Height() - 2 * ArrowSize() - ThumbSize();
    int steps = highest_ - lowest_;
    if (track <= 0 || steps <= 0) return lowest_;
    int pos = std::clamp(top - ArrowSize(), 0, track);
    return lowest_ + (pos * steps + track / 2) / track;
}

// Re-arms itself by hand because the first wait (RepeatDelayMs) is longer than the later ones
// (RepeatMs).
void ScrollBar::Repeat(void* user) {
    auto* bar = static_cast<ScrollBar*>(user);
    if (bar->repeatTimer_ >= 0) RemoveTimer(bar->repeatTimer_);
    bar->repeatTimer_ = -1;
    if (!bar->IsShown() || GetPenGrab() != bar) {
        bar->held_ = Part::None;  // hidden or let go without a lift reaching us
        return;
    }
    // Armed before SetValue, so the id is already stored if the callback leads to PenUp or the
    // destructor.
    bar->repeatTimer_ = AddTimer(RepeatMs, &ScrollBar::Repeat, bar);
    bar->SetValue(bar->value_ + bar->repeatStep_);
}

void ScrollBar::PenDown(int, int localY) {
    int arrow = ArrowSize();
    int page = pageStep_ > 0 ? pageStep_ : std::max(1, (highest_ - lowest_) / 8);
    if (localY < arrow) {
        held_ = Part::UpArrow;
        repeatStep_ = -1;
    } else if (localY >= Height() - arrow) {
        held_ = Part::DownArrow;
        repeatStep_ = 1;
    } else if (localY < ThumbTop()) {
        held_ = Part::Track;
        repeatStep_ = -page;
    } else if (localY >= ThumbTop() + ThumbSize()) {
        held_ = Part::Track;
        repeatStep_ = page;
    } else {
        held_ = Part::Thumb;
        // Remembering where on the thumb the pen landed keeps the thumb from jumping at the first
        // PenMove.
        grabOffset_ = localY - ThumbTop();
        SetRedraw(true);
        return;
    }
    SetRedraw(true);
    // The first step happens at once; the timer adds more while the pen stays down.
    SetValue(value_ + repeatStep_);
    if (repeatTimer_ >= 0) RemoveTimer(repeatTimer_);
    repeatTimer_ = AddTimer(RepeatDelayMs, &ScrollBar::Repeat, this);
}

void ScrollBar::PenMove(int, int localY) {
    if (held_ == Part::Thumb) SetValue(ValueAtThumbTop(localY - grabOffset_));
}

void ScrollBar::PenUp(int, int) {
    if (repeatTimer_ >= 0) {
        RemoveTimer(repeatTimer_);
        repeatTimer_ = -1;
    }
    held_ = Part::None;
    SetRedraw(true);
}

// Reports the wheel as handled even at an end of the range, where the value stays put.
bool ScrollBar::Wheel(int steps) {
    SetValue(value_ + steps);
    return true;
}

void ScrollBar::Draw(SDL_Surface* target, int sx, int sy) {
    int w = Width();
    int h = Height();
    int arrow = ArrowSize();
    paint::Fill(target, sx, sy, w, h, TrackColour);
    paint::Frame(target, sx, sy, w, h, Colour{150, 132, 100, 255});
    paint::Bevel(target, sx, sy, w, arrow, ButtonFace, held_ == Part::UpArrow);
    paint::Arrow(target, sx, sy, w, arrow, true, ArrowInk);
    paint::Bevel(target, sx, sy + h - arrow, w, arrow, ButtonFace, held_ == Part::DownArrow);
    paint::Arrow(target, sx, sy + h - arrow, w, arrow, false, ArrowInk);
    int top = ThumbTop();
    int size = ThumbSize();
    paint::Bevel(target, sx + 1, sy + top, w - 2, size, ThumbFace, held_ == Part::Thumb);
    int mid = sy + top + size / 2;
    for (int i = -2; i <= 2; i += 2) {
        paint::Fill(target, sx + 5, mid + i, w - 10, 1, ArrowInk);
    }
}

}  // namespace kit
