// Text box, slider and scroll bar rules, focus and pen routing through the widget tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_fixture.h"
#include "kit/scroll_bar.h"
#include "kit/slider.h"
#include "kit/text_box.h"
#include "platform/clock.h"

namespace {

// A scan code other than 0 stands for a key of a real keyboard, whose character is Unicode. Cases
// that imitate the on-screen keyboard pass 0, and their character is a code-page byte.
SDL_Event Key(int sym, uint16_t unicode, uint8_t scancode = 30) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    e.key.keysym.unicode = unicode;
    e.key.keysym.scancode = scancode;
    return e;
}

// SDL_Event is a union, so just the member that fits the type is filled in. A motion also carries
// the held left button in its state.
SDL_Event Pen(Uint8 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = type;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
        e.motion.state = SDL_BUTTON(1);
    } else {
        e.button.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
    }
    return e;
}

// The release belongs to the tap: without it the pressed widget would go on holding the pen into
// the next event.
void Tap(int x, int y) {
    kit::DispatchEvent(Pen(SDL_MOUSEBUTTONDOWN, x, y));
    kit::DispatchEvent(Pen(SDL_MOUSEBUTTONUP, x, y));
}

// Widgets made through Make hang under the root but are deleted by TearDown, so a test must not
// delete them itself. The focus is cleared on both sides, as it is global and could otherwise
// point to a widget of another test.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = kit::CreateRootWidget();
        kit::SetFocus(nullptr);
    }
    void TearDown() override {
        for (kit::Widget* w : made_) delete w;
        kit::SetFocus(nullptr);
    }
    template <typename T>
    T* Make(int x, int y, int w, int h) {
        T* widget = new T(root_, x, y, w, h);
        made_.push_back(widget);
        return widget;
    }
    kit::Widget* root_ = nullptr;
    std::vector<kit::Widget*> made_;
};

std::string Bytes(const kit::TextBox* box) {
    return box->GetText();
}

struct TypingCase {
    const char* name;
    std::vector<SDL_Event> keys;
    std::string expected;  // code-page bytes
};

class TextBoxTyping : public KitTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(TextBoxTyping, KeepsCodePageBytes) {
    auto* box = Make<kit::TextBox>(10, 10, 100, 16);
    // Keys go to the focused widget, so without this line the typed characters would be lost.
    box->TakeFocus();
    for (const SDL_Event& e : GetParam().keys) kit::DispatchEvent(e);
    EXPECT_EQ(Bytes(box), GetParam().expected);
}

std::vector<SDL_Event> Typed(const std::u16string& text) {
    std::vector<SDL_Event> out;
    // Imitates a desktop keyboard: ASCII characters come with a matching key symbol, others with
    // symbol 0 and the character alone. So U+0418 arrives as symbol 0 and character 0x418, and the
    // box has to turn it into the byte 0xC8.
    for (char16_t c : text) out.push_back(Key(c < 0x80 ? c : 0, c));
    return out;
}

// The box holds seven bytes: "Johnathan" stops at "Johnath", and in the last case the 8 is
// refused, backspace removes the 7, and the 9 follows the 6. A character with no place in the code
// page is dropped without ending the input. In "cursor_moves" the left key puts "b" between "a"
// and "c", and Home puts the underscore in front. Return, line feed and Tab add nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxTyping,
    ::testing::Values(
        TypingCase{"latin", Typed(u"Anna"), "Anna"},
        TypingCase{"eighth_refused", Typed(u"Johnathan"), "Johnath"},
        TypingCase{"cyrillic_desktop", Typed(u"Иван"), "\xC8\xE2\xE0\xED"},
        TypingCase{"yo_and_euro", Typed(u"Ё€"), "\xA8\x88"},
        TypingCase{"outside_code_page_dropped", Typed(u"a中éb"), "ab"},
        // The on-screen keyboard queues the byte as both symbol and character.
        TypingCase{"queued_bytes",
                   {Key(0xC0, 0xC0, 0), Key(0xFF, 0xFF, 0), Key('z', 'z', 0)},
                   "\xC0\xFFz"},
        TypingCase{"backspace", {Key('a', 'a'), Key('b', 'b'), Key(SDLK_BACKSPACE, 8)}, "a"},
        TypingCase{"backspace_on_empty", {Key(SDLK_BACKSPACE, 8), Key('x', 'x')}, "x"},
        TypingCase{"queued_backspace", {Key('a', 'a', 0), Key(8, 8, 0)}, ""},
        TypingCase{"control_codes_ignored",
                   {Key(SDLK_RETURN, 13), Key(10, 10, 0), Key(SDLK_TAB, 9), Key('q', 'q')},
                   "q"},
        TypingCase{"cursor_moves",
                   {Key('a', 'a'), Key('c', 'c'), Key(SDLK_LEFT, 0), Key('b', 'b'),
                    Key(SDLK_HOME, 0), Key('_', '_')},
                   "_abc"},
        TypingCase{
            "full_then_backspace_then_more",
            {Key('1', '1'), Key('2', '2'), Key('3', '3'), Key('4', '4'), Key('5', '5'),
             Key('6', '6'), Key('7', '7'), Key('8', '8'), Key(SDLK_BACKSPACE, 8), Key('9', '9')},
            "1234569"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitTest, TextBoxSetTextCutsToSevenAndCursorGoesToEnd) {
    auto* box = Make<kit::TextBox>(10, 10, 100, 16);
    // Nine letters are cut to the first seven, and the cursor stands after the last one kept. A
    // null text, further down, empties the box.
    box->SetText("Alexandra");
    EXPECT_EQ(Bytes(box), "Alexand");
    EXPECT_EQ(box->Cursor(), 7);
    box->SetText(nullptr);
    EXPECT_EQ(Bytes(box), "");
    EXPECT_FALSE(box->InsertByte(0x98));  // unassigned in the code page
    EXPECT_FALSE(box->InsertByte('\n'));
}

// A text the program chose gives way to the first character typed; what is not typed
// (a refused byte) leaves it, and a backspace makes it the player's to edit.
TEST_F(KitTest, AnAutomaticTextGivesWayToTheFirstCharacterTyped) {
    auto* box = Make<kit::TextBox>(10, 10, 100, 16);
    box->SetText("Robo 1");
    box->MarkTextAutomatic();
    // The refused byte must keep the mark as well as the text: the "A" that follows still replaces
    // everything.
    EXPECT_FALSE(box->InsertByte('\n'));
    EXPECT_EQ(Bytes(box), "Robo 1");
    EXPECT_TRUE(box->InsertByte('A'));
    EXPECT_EQ(Bytes(box), "A");
    EXPECT_EQ(box->Cursor(), 1);
    // The first letter used up the mark, so this one is added behind it.
    EXPECT_TRUE(box->InsertByte('n'));
    EXPECT_EQ(Bytes(box), "An");
    box->SetText("Robo 2");
    box->MarkTextAutomatic();
    // Removes the 2 and the mark together, leaving "Robo " with its space, so the X is added at
    // the end and does not replace the text.
    box->Backspace();
    EXPECT_TRUE(box->InsertByte('X'));
    EXPECT_EQ(Bytes(box), "Robo X");
    box->SetText("Typed");
    EXPECT_FALSE(box->TextAutomatic()) << "a text set afresh is no longer the automatic one";
}

TEST_F(KitTest, KeysReachOnlyTheShownFocusedBox) {
    auto* a = Make<kit::TextBox>(10, 10, 100, 16);
    auto* b = Make<kit::TextBox>(10, 40, 100, 16);
    // With no focus the key is dropped, which the empty text of the first box shows at the end.
    kit::DispatchEvent(Key('x', 'x'));  // nobody has the focus
    Tap(20, 45);
    EXPECT_TRUE(b->HasFocus());
    kit::DispatchEvent(Key('y', 'y'));
    // Hiding does not take the focus away, but keys no longer arrive: the "z" is lost while the
    // box still counts as focused.
    b->Hide();
    kit::DispatchEvent(Key('z', 'z'));
    EXPECT_EQ(Bytes(a), "");
    EXPECT_EQ(Bytes(b), "y");
    Tap(20, 45);    // a hidden box takes no pen
    Tap(200, 200);  // nor does empty space change the focus
    EXPECT_TRUE(b->HasFocus());
    b->GiveUpFocus();
    EXPECT_EQ(kit::GetFocus(), nullptr);
}

TEST_F(KitTest, SliderRangeRules) {
    auto* slider = Make<kit::Slider>(87, 147, 64, 14);
    slider->SetRange(0, 7);
    // The cases run in order on one slider, each starting from the value the last one left. A
    // value out of range is refused, not pulled in: 8 leaves the 3, and 100 leaves the 0. The
    // scroll bar differs here, as it moves to the nearest end.
    const struct {
        int set;
        int expected;
    } cases[] = {{3, 3}, {8, 3}, {-1, 3}, {7, 7}, {0, 0}, {100, 0}};
    for (const auto& c : cases) {
        slider->SetValue(c.set);
        EXPECT_EQ(slider->GetValue(), c.expected) << "set " << c.set;
    }
    slider->SetValue(7);
    slider->SetRange(0, 3);  // a narrower range pulls the value in
    EXPECT_EQ(slider->GetValue(), 3);
}

TEST_F(KitTest, SliderFollowsThePen) {
    auto* slider = Make<kit::Slider>(87, 147, 64, 14);
    slider->SetRange(0, 7);
    slider->SetValue(3);
    // The press at the left edge sets 0 and also takes hold of the pen, so the motions that follow
    // reach the slider wherever they are.
    kit::DispatchEvent(Pen(SDL_MOUSEBUTTONDOWN, 87, 154));
    EXPECT_EQ(slider->GetValue(), 0);
    kit::DispatchEvent(Pen(SDL_MOUSEMOTION, 300, 154));  // dragged past the end
    EXPECT_EQ(slider->GetValue(), 7);
    // Half of the 64 pixels corresponds to 3.5 on a range of 0 to 7, so either neighbour is
    // accepted. The y of 10 is far above the widget and must make no difference.
    kit::DispatchEvent(Pen(SDL_MOUSEMOTION, 87 + 32, 10));  // off the widget, still held
    int middle = slider->GetValue();
    EXPECT_GE(middle, 3);
    EXPECT_LE(middle, 4);
    kit::DispatchEvent(Pen(SDL_MOUSEBUTTONUP, 87 + 32, 10));
    kit::DispatchEvent(Pen(SDL_MOUSEMOTION, 87, 154));  // released: no longer follows
    EXPECT_EQ(slider->GetValue(), middle);
}

// A knob moved across the form's picture leaves no trace of where it stood: the
// slider drawn at 0 and then at 7 looks the same as one drawn at 7 at once.
TEST_F(KitTest, SliderLeavesNoTraceOfItsOldKnob) {
    // The picture is painted once, and the slider is then drawn on it for each value with no
    // repaint in between. The slider itself must therefore bring back what its old knob covered.
    auto paint = [](const std::vector<int>& values) {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 14, 32, 0xFF, 0xFF00, 0xFF0000, 0);
        for (int y = 0; y < 14; ++y) {  // a striped picture under the slider
            SDL_Rect row{0, static_cast<Sint16>(y), 64, 1};
            SDL_FillRect(s, &row, SDL_MapRGB(s->format, 40 * (y % 3), 120, 200));
        }
        kit::Slider slider(nullptr, 0, 0, 64, 14);
        slider.SetRange(0, 7);
        for (int v : values) {
            slider.SetValue(v);
            slider.Draw(s, 0, 0);
        }
        std::vector<uint32_t> pixels(64 * 14);
        // The pitch is in bytes, hence the division by 4 for 32-bit pixels. Copying row by row
        // leaves out padding, so just the visible pixels are compared.
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 64; ++x)
                pixels[y * 64 + x] = static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
        SDL_FreeSurface(s);
        return pixels;
    };
    EXPECT_EQ(paint({0, 3, 7}), paint({7}));
}

// The bar calls a plain function, which cannot carry a counter of its own, so the count is global
// and the test sets it to 0 first.
int gChanges = 0;
void CountChange(kit::ScrollBar*) {
    ++gChanges;
}

TEST_F(KitTest, ScrollBarKeepsItsRangeAndSignalsChanges) {
    auto* bar = Make<kit::ScrollBar>(215, 30, 18, 260);
    bar->ConnectValueChanged(&CountChange);
    gChanges = 0;
    // The callback is connected before the range is set, so this shows that a new range which
    // leaves the value alone sends no signal.
    bar->SetRange(0, 40);
    EXPECT_EQ(gChanges, 0);
    // The changes are a running total. Setting 5 twice counts once, 41 is held at 40 and counts,
    // -3 is held at 0 and counts, and a further 0 changes nothing, which makes three.
    const struct {
        int set;
        int expected;
        int changes;
    } cases[] = {{5, 5, 1}, {5, 5, 1}, {41, 40, 2}, {-3, 0, 3}, {0, 0, 3}};
    for (const auto& c : cases) {
        bar->SetValue(c.set);
        EXPECT_EQ(bar->GetValue(), c.expected) << c.set;
        EXPECT_EQ(gChanges, c.changes) << c.set;
    }
}

TEST_F(KitTest, ScrollBarArrowsAndThumb) {
    auto* bar = Make<kit::ScrollBar>(215, 30, 18, 260);
    bar->SetRange(0, 40);
    // The bar covers y from 30 to 289, so 30 + 259 is its last row, and x 224 lies inside its 18
    // columns.
    Tap(224, 30 + 259);  // down arrow
    Tap(224, 30 + 259);
    EXPECT_EQ(bar->GetValue(), 2);
    Tap(224, 31);  // up arrow
    EXPECT_EQ(bar->GetValue(), 1);
    // From 1, the first of these two taps reaches 0 and the second must stay there.
    Tap(224, 31);
    Tap(224, 31);
    EXPECT_EQ(bar->GetValue(), 0);
    Tap(224, 250);  // the track below the thumb pages
    EXPECT_EQ(bar->GetValue(), 5);
    // drag the thumb to the bottom
    bar->SetValue(0);
    // At value 0 the thumb sits right below the up arrow, so two pixels past the arrow's 18 rows
    // the pen lands on the thumb and not on the track.
    kit::DispatchEvent(Pen(SDL_MOUSEBUTTONDOWN, 224, 30 + 18 + 2));
    // The point lies well past the bar's end at 290. The thumb still follows, because the pen is
    // held, and stops at the highest value.
    kit::DispatchEvent(Pen(SDL_MOUSEMOTION, 224, 400));
    kit::DispatchEvent(Pen(SDL_MOUSEBUTTONUP, 224, 400));
    EXPECT_EQ(bar->GetValue(), 40);
}

// SDL 1.2 has no wheel event of its own; a turn arrives as a press of a special button, so a pen
// press is built and its button replaced.
SDL_Event Wheel(bool up, int x, int y) {
    SDL_Event e = Pen(SDL_MOUSEBUTTONDOWN, x, y);
    e.button.button = up ? SDL_BUTTON_WHEELUP : SDL_BUTTON_WHEELDOWN;
    return e;
}

TEST_F(KitTest, WheelTurnsTheScrollBarAndIsNoPen) {
    auto* bar = Make<kit::ScrollBar>(215, 30, 18, 260);
    auto* box = Make<kit::TextBox>(10, 10, 100, 16);
    bar->SetRange(0, 40);
    // Taken as a pen, a press here would work the up arrow and keep the value at 0. Three turns
    // down must give 3 wherever on the bar the pointer stands.
    for (int i = 0; i < 3; ++i) kit::DispatchEvent(Wheel(false, 224, 31));  // over the up arrow
    EXPECT_EQ(bar->GetValue(), 3);
    kit::DispatchEvent(Wheel(true, 224, 200));
    EXPECT_EQ(bar->GetValue(), 2);
    kit::DispatchEvent(Wheel(true, 20, 15));  // a wheel over a box does not take the focus
    EXPECT_FALSE(box->HasFocus());
    // No release was sent for any of these turns, so a wheel press that took hold of the pen would
    // still be holding it here.
    EXPECT_EQ(kit::GetPenGrab(), nullptr);
}

TEST_F(KitTest, HeldArrowRepeatsUntilLifted) {
    platform::UseVirtualClock(true);
    auto* bar = Make<kit::ScrollBar>(215, 30, 18, 260);
    bar->SetRange(0, 40);
    // The press itself moves the bar by one. Repeats come from AfterFetch, which compares the
    // clock with the time due: one more after 400, then one for each further 100, so 1, 2 and
    // finally 5.
    kit::DispatchEvent(Pen(SDL_MOUSEBUTTONDOWN, 224, 30 + 259));
    EXPECT_EQ(bar->GetValue(), 1);
    kit::AfterFetch();
    EXPECT_EQ(bar->GetValue(), 1);  // no repeat before the first delay
    platform::Delay(400);
    kit::AfterFetch();
    EXPECT_EQ(bar->GetValue(), 2);
    for (int i = 0; i < 3; ++i) {
        platform::Delay(100);
        kit::AfterFetch();
    }
    EXPECT_EQ(bar->GetValue(), 5);
    kit::DispatchEvent(Pen(SDL_MOUSEBUTTONUP, 224, 30 + 259));
    platform::Delay(1000);
    kit::AfterFetch();
    EXPECT_EQ(bar->GetValue(), 5);
    // hidden while held: the repeat stops too
    kit::DispatchEvent(Pen(SDL_MOUSEBUTTONDOWN, 224, 30 + 259));
    // The second press has already moved the bar from 5 to 6. No release follows, so hiding alone
    // must end the repeat, and 6 is still there after five long waits.
    bar->Hide();
    for (int i = 0; i < 5; ++i) {
        platform::Delay(400);
        kit::AfterFetch();
    }
    EXPECT_EQ(bar->GetValue(), 6);
}

TEST_F(KitTest, PenGoesToTheTopmostWidget) {
    auto* under = Make<kit::TextBox>(10, 10, 100, 16);
    auto* over = Make<kit::TextBox>(50, 10, 100, 16);
    // The boxes overlap from x 50 to 109, and the one made later lies on top. Once it is hidden,
    // the same point falls to the box beneath.
    Tap(60, 15);
    EXPECT_TRUE(over->HasFocus());
    over->Hide();
    Tap(60, 15);
    EXPECT_TRUE(under->HasFocus());
}

TEST_F(KitTest, RedrawPaintsOnlyShownWidgetsAndClearsTheFlag) {
    ASSERT_TRUE(kittest::UseSystemFont());
    for (kit::Widget* other : root_->Children()) other->Hide();  // left by other tests
    SDL_Surface* screen = kittest::MakeScreen(0, 128, 0);
    auto* box = Make<kit::TextBox>(20, 20, 80, 16);
    auto* hidden = Make<kit::TextBox>(20, 60, 80, 16);
    hidden->Hide();
    box->SetText("Hi");
    kit::RedrawTree(screen, false);
    EXPECT_FALSE(box->NeedsRedraw());
    Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);
    Uint32 green = SDL_MapRGB(screen->format, 0, 128, 0);
    // Reads a pixel straight from the surface, with the pitch in bytes divided by 4, so it needs a
    // 32-bit screen.
    auto pixel = [&](int x, int y) {
        return static_cast<Uint32*>(screen->pixels)[y * screen->pitch / 4 + x];
    };
    // The shown box covers x 20 to 99 and y 20 to 35, and the short text ends well before x 90, so
    // this point shows the box's own background. The point at y 68 lies where the hidden box would
    // be.
    EXPECT_EQ(pixel(90, 28), white);  // inside the box, right of the text
    EXPECT_EQ(pixel(90, 68), green);  // the hidden box left the screen alone
    EXPECT_EQ(pixel(5, 5), green);    // the root paints nothing
    SDL_FreeSurface(screen);
}

}  // namespace
