// The widget kit's tree, focus, pen grab, timers and its turn in the event fetch.
#include "kit/kit.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "runtime/event.h"
#include "screen/draw.h"

namespace kit {
namespace {

// Plain pointers into the tree. The Widget destructor clears each one that points at the widget
// being destroyed, so no later event is sent to it.
Widget* gRoot = nullptr;
Widget* gFocus = nullptr;
Widget* gGrab = nullptr;
// A form that is entered draws its screen right after the fetch that brought the
// enter event: the widgets are drawn again after the next fetch too.
bool gEnterSeen = false;
bool gInvalidateNext = false;

// A null callback marks a removed timer that still waits to be erased. The due time is in clock
// ticks, which may wrap round.
struct Timer {
    int id;
    uint32_t interval;
    uint32_t due;
    TimerCallback callback;
    void* user;
};
std::vector<Timer> gTimers;
int gNextTimerId = 1;

// Program events travel as SDL user events of this type.
constexpr int ProgramEventType = 30;

// Finds the topmost visible widget at a point. Children are drawn in list order, so the last lies
// on top and the search runs backwards, children before their parent. A child is found even where
// it reaches outside its parent. The root itself is never the answer, so a tap on bare background
// gives null.
Widget* WidgetAt(Widget* widget, int x, int y) {
    if (!widget->IsVisible()) return nullptr;
    const auto& children = widget->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Widget* hit = WidgetAt(*it, x, y)) return hit;
    }
    if (widget != gRoot && widget->Contains(x, y)) return widget;
    return nullptr;
}

void MarkTree(Widget* widget) {
    widget->SetRedraw(true);
    for (Widget* child : widget->Children()) MarkTree(child);
}

// A widget that is drawn paints over its children, so they must be drawn after it whether marked
// or not. The root is not painted and passes no such demand on, which is why MarkTree marks each
// widget by itself. A hidden widget returns before its mark is cleared, so it and its children
// keep their marks until it is visible.
void DrawTree(Widget* widget, SDL_Surface* target, bool parentDrawn, bool report) {
    if (!widget->IsVisible()) return;
    bool drawn = parentDrawn || widget->NeedsRedraw();
    if (drawn && widget != gRoot) {
        int sx = widget->ScreenX();
        int sy = widget->ScreenY();
        SDL_Rect old;
        SDL_GetClipRect(target, &old);
        // Keeps Draw inside the widget's own rectangle; the caller's clip is put back afterwards.
        // Negative sizes become 0, as they would wrap to huge ones in a Uint16.
        SDL_Rect clip{static_cast<Sint16>(sx), static_cast<Sint16>(sy),
                      static_cast<Uint16>(std::max(0, widget->Width())),
                      static_cast<Uint16>(std::max(0, widget->Height()))};
        SDL_SetClipRect(target, &clip);
        widget->Draw(target, sx, sy);
        SDL_SetClipRect(target, &old);
        if (report) screen::UpdateRegion(sx, sy, widget->Width(), widget->Height());
    }
    widget->SetRedraw(false);
    for (Widget* child : widget->Children())
        DrawTree(child, target, drawn && widget != gRoot, report);
}

}  // namespace

// The parent's destructor deletes its children, so a widget given a parent must come from new.
// Being added last, it lies above its earlier siblings.
Widget::Widget(Widget* parent, int x, int y, int width, int height)
    : parent_(parent), x_(x), y_(y), width_(width), height_(height) {
    if (parent_ != nullptr) parent_->children_.push_back(this);
}

// Deleting a child makes it erase itself from children_, and that is what ends the loop; an
// iterator over the list would not survive it.
Widget::~Widget() {
    while (!children_.empty()) delete children_.back();
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_->SetRedraw(true);
    }
    // Cleared directly and not through SetFocus, which would call FocusChanged on a widget already
    // being destroyed.
    if (gFocus == this) gFocus = nullptr;
    if (gGrab == this) gGrab = nullptr;
    if (gRoot == this) gRoot = nullptr;
}

int Widget::ScreenX() const {
    return parent_ != nullptr ? parent_->ScreenX() + x_ : x_;
}
int Widget::ScreenY() const {
    return parent_ != nullptr ? parent_->ScreenY() + y_ : y_;
}

void Widget::SetPosition(int x, int y) {
    x_ = x;
    y_ = y;
    if (parent_ != nullptr) parent_->SetRedraw(true);
    SetRedraw(true);
}

void Widget::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
    SetRedraw(true);
}

// The right and bottom edges are outside: a widget at 10 with width 5 holds 10 to 14. Visibility
// is not tested here.
bool Widget::Contains(int screenX, int screenY) const {
    int left = ScreenX();
    int top = ScreenY();
    return screenX >= left && screenX < left + width_ && screenY >= top && screenY < top + height_;
}

// The widget's own flag is not enough, as a hidden ancestor hides everything below it.
bool Widget::IsShown() const {
    for (const Widget* w = this; w != nullptr; w = w->parent_) {
        if (!w->visible_) return false;
    }
    return true;
}

void Widget::Show() {
    visible_ = true;
    SetRedraw(true);
}

void Widget::Hide() {
    visible_ = false;
    if (parent_ != nullptr) parent_->SetRedraw(true);
    // The rest of a drag then goes to no widget. The focus is kept, but DispatchEvent sends no
    // keys to a widget that is not shown.
    if (gGrab == this) gGrab = nullptr;
}

void Widget::SetRedraw(bool on) {
    needsRedraw_ = on;
}

void Widget::SetBackgroundColour(Colour colour) {
    background_ = colour;
    SetRedraw(true);
}

bool Widget::HasFocus() const {
    return gFocus == this;
}
void Widget::TakeFocus() {
    SetFocus(this);
}
void Widget::GiveUpFocus() {
    if (gFocus == this) SetFocus(nullptr);
}

// Pen positions are made relative to the widget. During a grab they can be negative or past its
// size, as the pen may have left it.
bool Widget::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            PenDown(event.button.x - ScreenX(), event.button.y - ScreenY());
            return true;
        case SDL_MOUSEMOTION:
            PenMove(event.motion.x - ScreenX(), event.motion.y - ScreenY());
            return true;
        case SDL_MOUSEBUTTONUP:
            PenUp(event.button.x - ScreenX(), event.button.y - ScreenY());
            return true;
        case SDL_KEYDOWN:
            return KeyDown(event.key);
        default:
            return false;
    }
}

void Widget::Draw(SDL_Surface* target, int sx, int sy) {
    // Alpha 0 means no background; any other alpha paints solid, since SDL_MapRGB does not take
    // it.
    if (background_.a == 0) return;
    SDL_Rect r{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(width_),
               static_cast<Uint16>(height_)};
    SDL_FillRect(target, &r,
                 SDL_MapRGB(target->format, background_.r, background_.g, background_.b));
}

void Widget::PenDown(int, int) {}
void Widget::PenMove(int, int) {}
void Widget::PenUp(int, int) {}
bool Widget::KeyDown(const SDL_KeyboardEvent&) {
    return false;
}

// Later calls return the same root. Deleting the root clears gRoot, so the next call makes a new
// one.
Widget* CreateRootWidget() {
    if (gRoot == nullptr) {
        gRoot = new Widget(nullptr, 0, 0, 320, 320);
        gRoot->SetBackgroundColour(ThemeBackground);
    }
    return gRoot;
}

Widget* GetRootWidget() {
    return gRoot;
}

Widget* GetFocus() {
    return gFocus;
}

// gFocus changes before the callbacks run, so HasFocus gives the new answer inside FocusChanged.
// The loser is told before the winner.
void SetFocus(Widget* widget) {
    if (widget == gFocus) return;
    Widget* old = gFocus;
    gFocus = widget;
    if (old != nullptr) {
        old->FocusChanged(false);
        old->SetRedraw(true);
    }
    if (widget != nullptr) {
        widget->FocusChanged(true);
        widget->SetRedraw(true);
    }
}

Widget* GetPenGrab() {
    return gGrab;
}

int AddTimer(uint32_t intervalMs, TimerCallback callback, void* user) {
    if (intervalMs == 0) intervalMs = 1;
    int id = gNextTimerId++;
    gTimers.push_back(Timer{id, intervalMs, platform::Ticks() + intervalMs, callback, user});
    return id;
}

// Only marks the timer, because erasing it from inside a callback would shift the entries
// RunTimers is walking. A timer marked during a pass no longer fires in it, and an unknown id does
// nothing.
void RemoveTimer(int id) {
    for (auto& t : gTimers) {
        if (t.id == id) t.callback = nullptr;  // removed after the current pass
    }
}

static void RunTimers() {
    uint32_t now = platform::Ticks();
    // Callbacks may add or remove timers: walk by index over a fixed count.
    size_t count = gTimers.size();
    // Timers added during the pass wait for the next one. The second bound matters when a callback
    // fetches events itself: that inner pass may erase entries and shorten the list.
    for (size_t i = 0; i < count && i < gTimers.size(); ++i) {
        // A copy, since a callback that adds a timer may move the vector's storage.
        Timer t = gTimers[i];
        // The signed difference survives the clock's wrap: with due at 0xFFFFFFFB and now at 5 it
        // is 10, so the timer is due.
        if (t.callback == nullptr || static_cast<int32_t>(now - t.due) < 0) continue;
        // Keeps the rhythm when slightly late and drops missed turns when very late. With due 100
        // and interval 50, a pass at 120 sets 150, but one at 170 sets 220. It is set before the
        // callback, so an inner pass does not fire the same turn again.
        gTimers[i].due = static_cast<int32_t>(now - (t.due + t.interval)) >= 0 ? now + t.interval
                                                                               : t.due + t.interval;
        t.callback(t.user);
    }
    gTimers.erase(std::remove_if(gTimers.begin(), gTimers.end(),
                                 [](const Timer& t) { return t.callback == nullptr; }),
                  gTimers.end());
}

void DispatchEvent(const SDL_Event& event) {
    if (gRoot == nullptr) return;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN: {
            Widget* hit = WidgetAt(gRoot, event.button.x, event.button.y);
            if (hit == nullptr) return;
            if (event.button.button == SDL_BUTTON_WHEELUP ||
                event.button.button == SDL_BUTTON_WHEELDOWN) {
                int steps = event.button.button == SDL_BUTTON_WHEELUP ? -1 : 1;
                // The wheel goes from the widget under the pointer up through its parents until
                // one of them takes it. It changes neither focus nor grab.
                for (Widget* w = hit; w != nullptr && !w->Wheel(steps); w = w->Parent()) {
                }
                return;
            }
            // Focus and grab are both set before the widget sees the press. A widget that does not
            // accept focus leaves it where it was.
            if (hit->AcceptsFocus()) SetFocus(hit);
            gGrab = hit;
            hit->HandleEvent(event);
            break;
        }
        case SDL_MOUSEMOTION:
            if (gGrab != nullptr && gGrab->IsShown()) gGrab->HandleEvent(event);
            break;
        case SDL_MOUSEBUTTONUP:
            // A wheel notch also sends a release, which must not end a grab held by the pen.
            if (event.button.button == SDL_BUTTON_WHEELUP ||
                event.button.button == SDL_BUTTON_WHEELDOWN) {
                return;
            }
            if (gGrab != nullptr) {
                Widget* grab = gGrab;
                // Let go before the handler runs, so GetPenGrab is already null inside PenUp, and
                // the widget is not touched here afterwards. A hidden widget loses the grab
                // without hearing of the release.
                gGrab = nullptr;
                if (grab->IsShown()) grab->HandleEvent(event);
            }
            break;
        case SDL_KEYDOWN:
            if (gFocus != nullptr && gFocus->IsShown()) gFocus->HandleEvent(event);
            break;
        default:
            if (event.type == ProgramEventType && event.user.data1 != nullptr) {
                // A form that is entered has just been drawn over whatever we showed.
                auto* programEvent = static_cast<const runtime::Event*>(event.user.data1);
                if (programEvent->kind == runtime::EvFormEnter) {
                    InvalidateAll();
                    gEnterSeen = true;
                }
            }
            break;
    }
}

// Events are passed to the widgets and still returned to the caller, whether or not a widget used
// them.
bool PollEvent(SDL_Event* event) {
    if (!platform::PollEvent(event)) return false;
    DispatchEvent(*event);
    return true;
}

void InvalidateAll() {
    if (gRoot != nullptr) MarkTree(gRoot);
}

void RedrawTree(SDL_Surface* target, bool report) {
    if (gRoot == nullptr || target == nullptr) return;
    DrawTree(gRoot, target, false, report);
}

// Timers run first, so that whatever their callbacks change is drawn in this same call.
void AfterFetch() {
    RunTimers();
    if (gInvalidateNext) {
        InvalidateAll();
        gInvalidateNext = false;
    }
    // Tested after gInvalidateNext, which delays the second redraw by one call: the fetch that
    // brings the enter event draws the marked widgets now, and the next call marks and draws them
    // again over the form's own drawing.
    if (gEnterSeen) {
        gInvalidateNext = true;
        gEnterSeen = false;
    }
    RedrawTree(screen::GetDrawTarget(), true);
}

}  // namespace kit
