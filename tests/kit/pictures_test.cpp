// Pictures of the widgets, written under the build's test-output folder to be looked at.
#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "kit/kit.h"
#include "kit/kit_fixture.h"
#include "kit/rich_text.h"
#include "kit/scroll_bar.h"
#include "kit/slider.h"
#include "kit/text_box.h"
#include "screens/tips.h"

namespace {

// Draws real widgets on surfaces in memory, saves them as PNG files for a person to judge, and
// checks by code the details that can be stated exactly. SetUp needs the system font and hides
// whatever already hangs on the root, so that a picture shows only its own test's widgets. Each
// test then builds or loads widgets, has RedrawTree paint the root's tree, saves the surface and
// frees it.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kittest::UseSystemFont());
        root_ = kit::CreateRootWidget();
        for (kit::Widget* other : root_->Children()) other->Hide();
    }
    kit::Widget* root_ = nullptr;
};

TEST_F(Pictures, TextBoxWithCyrillicName) {
    SDL_Surface* screen = kittest::MakeScreen(172, 196, 255);
    kit::TextBox latin(root_, 40, 60, 100, 17);
    kit::TextBox cyrillic(root_, 40, 90, 100, 17);
    latin.SetText("Anna");
    // One byte stands for one letter here, and GetText must return the same five bytes, not a
    // UTF-8 form of them.
    cyrillic.SetText("\xC1\xEE\xF0\xE8\xF1");  // a name in Windows-1251
    cyrillic.TakeFocus();
    kit::RedrawTree(screen, false);
    kittest::SavePicture(screen, "kit_text_boxes.png");
    kittest::SaveZoomed(screen, SDL_Rect{36, 56, 110, 56}, 4, "kit_text_boxes_zoom.png");
    EXPECT_STREQ(cyrillic.GetText(), "\xC1\xEE\xF0\xE8\xF1");
    // The focus is dropped while the box still exists, since the box goes out of scope at the end
    // of the test.
    kit::SetFocus(nullptr);
    SDL_FreeSurface(screen);
}

// A box of seven letters, the most a name takes, shows that it is full: its frame and
// face change, and a letter more changes nothing.
TEST_F(Pictures, AFullNameBoxSaysSo) {
    SDL_Surface* screen = kittest::MakeScreen(172, 196, 255);
    kit::TextBox six(root_, 48, 60, 114, 18);
    kit::TextBox seven(root_, 48, 90, 114, 18);
    six.SetText("Wilhel");
    seven.SetText("Wilhelm");
    kit::RedrawTree(screen, false);
    kittest::SavePicture(screen, "kit_name_full.png");
    // Reads a raw pixel value at any pixel size; the values are only compared for equality, so
    // they needn't be split into colours.
    auto pixel = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch +
                         x * screen->format->BytesPerPixel;
        Uint32 value = 0;
        std::memcpy(&value, p, screen->format->BytesPerPixel);
        return value;
    };
    // Both points have the same offset within their boxes, the corner here and 52 right, 8 down
    // below, because the second box sits exactly 30 pixels lower.
    EXPECT_NE(pixel(48, 60), pixel(48, 90)) << "the frame";
    EXPECT_NE(pixel(100, 68), pixel(100, 98)) << "the face";
    EXPECT_FALSE(seven.InsertByte('x'));
    EXPECT_STREQ(seven.GetText(), "Wilhelm");
    SDL_FreeSurface(screen);
}

TEST_F(Pictures, SlidersAtTheirDefaults) {
    SDL_Surface* screen = kittest::MakeScreen(236, 226, 200);
    kit::Slider speed(root_, 87, 147, 64, 14);
    kit::Slider volume(root_, 87, 193, 64, 14);
    speed.SetRange(0, 7);
    volume.SetRange(0, 7);
    speed.SetValue(1);
    volume.SetValue(3);
    kit::RedrawTree(screen, false);
    kittest::SavePicture(screen, "kit_sliders.png");
    kittest::SaveZoomed(screen, SDL_Rect{80, 140, 80, 70}, 6, "kit_sliders_zoom.png");
    // Each knob (its gold face) stands where its value puts it: 9 pixels wide, from
    // x + value * (64 - 9) / 7, and nowhere else along the slider.
    const struct {
        int y, value;
    } sliders[] = {{147, 1}, {193, 3}};
    SDL_LockSurface(screen);
    for (const auto& slider : sliders) {
        SCOPED_TRACE(slider.value);
        // Multiplying before dividing keeps the position exact to a pixel: value 1 gives 87 + 55 /
        // 7 = 94, and value 3 gives 87 + 165 / 7 = 110.
        const int knobX = 87 + slider.value * (64 - 9) / 7;
        int gold = 0;
        // The scan covers the slider's full width on a row five pixels below its top, so a knob
        // drawn in the wrong place, or left behind at an old one, is caught too.
        for (int x = 87; x < 87 + 64; ++x) {
            Uint8 r = 0, g = 0, b = 0;
            const Uint8* row = static_cast<const Uint8*>(screen->pixels) + (slider.y + 5) * screen->pitch;
            Uint32 pixel = 0;
            std::memcpy(&pixel, row + x * screen->format->BytesPerPixel, screen->format->BytesPerPixel);
            SDL_GetRGB(pixel, screen->format, &r, &g, &b);
            if (r == 255 && g == 220 && b == 83) {
                ++gold;
                EXPECT_TRUE(x >= knobX && x < knobX + 9) << "knob colour at x " << x;
            }
        }
        // Five of the nine columns are enough, which leaves room for edges in another colour.
        EXPECT_GE(gold, 5) << "the knob is drawn";
    }
    SDL_UnlockSurface(screen);
    SDL_FreeSurface(screen);
}

TEST_F(Pictures, RulesScrolledToTheMiddleAndTheEnd) {
    std::string rules = kittest::ReadAsset("assets/tips/25.rtf");
    ASSERT_FALSE(rules.empty());
    // The text is loaded before the view and the bar are fetched, and the height check then makes
    // sure there is enough of it for three different pictures.
    screens::LoadTipsWidgets(rules.data(), rules.size());
    kit::RichText* view = screens::TipsView();
    kit::ScrollBar* bar = screens::TipsScrollBar();
    EXPECT_GT(view->GetDocumentHeight(view->Width()), 2 * view->Height());  // long enough to scroll
    const struct {
        int value;
        const char* name;
    } shots[] = {{0, "kit_tips_top.png"}, {20, "kit_tips_middle.png"}, {40, "kit_tips_end.png"}};
    for (const auto& shot : shots) {
        SDL_Surface* screen = kittest::MakeScreen(30, 90, 50);
        bar->SetValue(shot.value);
        // Each shot starts on a new, blank surface, so every widget has to be painted again, not
        // just those changed by the new bar value.
        kit::InvalidateAll();
        kit::RedrawTree(screen, false);
        kittest::SavePicture(screen, shot.name);
        SDL_FreeSurface(screen);
    }
    // The view and the bar don't belong to this test and outlive it, so they are hidden rather
    // than destroyed.
    bar->Hide();
    view->Hide();
}

TEST_F(Pictures, EveryHelpTextFromTheTop) {
    for (int number = 21; number <= 25; ++number) {
        std::string text =
            kittest::ReadAsset(("assets/tips/" + std::to_string(number) + ".rtf").c_str());
        // A missing help text fails here, whereas the fuzz tests just skip it.
        ASSERT_FALSE(text.empty()) << number;
        screens::LoadTipsWidgets(text.data(), text.size());
        EXPECT_GT(screens::TipsView()->GetDocumentHeight(200), 100) << number;
        SDL_Surface* screen = kittest::MakeScreen(30, 90, 50);
        // The bar isn't moved in this test, so the picture shows the position in which loading
        // leaves the text.
        kit::InvalidateAll();
        kit::RedrawTree(screen, false);
        std::string name = "kit_tips_" + std::to_string(number) + ".png";
        kittest::SavePicture(screen, name.c_str());
        SDL_FreeSurface(screen);
    }
    screens::TipsScrollBar()->Hide();
    screens::TipsView()->Hide();
}

}  // namespace
