// The widget kit: a small tree of widgets drawn onto the screen surface, with focus and timers.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace kit {

struct Colour {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;  // 0 = the widget draws its own face, 255 = fully opaque background
};

// The theme's default background colour: the root widget's colour.
constexpr Colour ThemeBackground{212, 208, 200, 255};

class Widget {
public:
    // x and y are relative to the parent; the root widget stands at (0, 0).
    Widget(Widget* parent, int x, int y, int width, int height);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    int X() const { return x_; }
    int Y() const { return y_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int ScreenX() const;
    int ScreenY() const;
    void SetPosition(int x, int y);
    void SetSize(int width, int height);
    bool Contains(int screenX, int screenY) const;

    bool IsVisible() const { return visible_; }
    // Visible and every ancestor visible.
    bool IsShown() const;
    void Show();
    void Hide();

    bool NeedsRedraw() const { return needsRedraw_; }
    void SetRedraw(bool on = true);

    Widget* Parent() const { return parent_; }
    const std::vector<Widget*>& Children() const { return children_; }

    void SetBackgroundColour(Colour colour);
    Colour BackgroundColour() const { return background_; }

    bool HasFocus() const;
    void TakeFocus();
    void GiveUpFocus();
    virtual bool AcceptsFocus() const { return false; }

    // Returns true when the widget used the event (it is handed on to the program anyway).
    virtual bool HandleEvent(const SDL_Event& event);
    // Draws the widget (not its children) with its top-left corner at (sx, sy).
    virtual void Draw(SDL_Surface* target, int sx, int sy);

protected:
    // Called when the pen goes down inside, moves while it is held, and is lifted.
    virtual void PenDown(int localX, int localY);
    virtual void PenMove(int localX, int localY);
    virtual void PenUp(int localX, int localY);
    virtual bool KeyDown(const SDL_KeyboardEvent& key);
    // A turn of the mouse wheel over the widget (negative: up); false hands it to the parent.
    virtual bool Wheel(int /*steps*/) { return false; }
    virtual void FocusChanged(bool /*gained*/) {}

private:
    friend void SetFocus(Widget* widget);
    friend void DispatchEvent(const SDL_Event& event);
    Widget* parent_;
    std::vector<Widget*> children_;
    int x_;
    int y_;
    int width_;
    int height_;
    bool visible_ = true;
    bool needsRedraw_ = true;
    Colour background_{255, 255, 255, 0};
};

// The widget at the top of the tree, 320 x 320 in the theme's colour. It paints nothing
// of itself: the forms draw the screen beneath the widgets.
Widget* CreateRootWidget();
Widget* GetRootWidget();

Widget* GetFocus();
void SetFocus(Widget* widget);  // null: nobody has the focus

// The widget the pen went down on; it gets the moves and the lift.
Widget* GetPenGrab();

// Timers run from AfterFetch on the kit's clock (platform ticks).
using TimerCallback = void (*)(void* user);
int AddTimer(uint32_t intervalMs, TimerCallback callback, void* user);
void RemoveTimer(int id);

// The kit's turn in the event fetch of the routed forms: take the next raw event,
// let the widget tree see it, hand it back. True when an event was got.
bool PollEvent(SDL_Event* event);
// Lets a raw event go through the widget tree (PollEvent does this for each event).
void DispatchEvent(const SDL_Event& event);
// Advances the timers and redraws the widgets that need it onto the screen surface.
void AfterFetch();
// Draws every shown widget that needs a redraw onto the target; the rectangles drawn are
// reported for display update when report is set.
void RedrawTree(SDL_Surface* target, bool report);
// Marks every widget for redraw (after something was drawn over them).
void InvalidateAll();

// Step of the shell: the kit's TrueType font from a gzip data file (4-byte LE length,
// then the font), registered as "my_font" and made the default.
bool LoadFontFile(const char* path);

}  // namespace kit
