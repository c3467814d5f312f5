// Rich-text view: a document laid out at the view's width and drawn from a vertical offset.
#pragma once

#include <cstddef>
#include <vector>

#include "kit/kit.h"
#include "kit/rtf.h"

namespace kit {

class ScrollBar;

class RichText : public Widget {
public:
    RichText(Widget* parent, int x, int y, int width, int height);
    ~RichText() override;

    // A document that cannot be read leaves the view empty (and gives false).
    bool LoadRtf(const void* data, size_t size);
    void Clear();
    // Height in pixels of the loaded document laid out at `width`.
    int GetDocumentHeight(int width);
    // Pixels from the top of the document to the top of the view.
    void SetOffset(double offset);
    double GetOffset() const { return offset_; }

    // The scroll bar that the mouse wheel over the view turns (none by default).
    void SetScroller(ScrollBar* bar) { scroller_ = bar; }

    void Draw(SDL_Surface* target, int sx, int sy) override;

    // One placed piece of text of the layout (exposed for tests and benchmarks).
    struct Piece {
        int x;
        int y;  // top of its line
        int baseline;
        size_t run;  // paragraph run index
        size_t paragraph;
        std::u32string text;
    };
    struct Layout {
        int width = -1;
        int height = 0;
        std::vector<Piece> pieces;
    };
    const Layout& LayOut(int width);

protected:
    bool Wheel(int steps) override;

private:
    void ReleaseCache();
    rtf::Document document_;
    Layout layout_;
    double offset_ = 0;
    SDL_Surface* cache_ = nullptr;  // the laid-out document, rendered once
    Colour cacheColour_{0, 0, 0, 0};
    ScrollBar* scroller_ = nullptr;
};

}  // namespace kit
