// Form buttons: the background under a button is saved once per level and put back on
// hiding; text buttons are sized from their labels and composed off screen.
#include "screen/buttons.h"

#include <gtest/gtest.h>

#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "screen/alerts.h"
#include "screen/fixture.h"
#include "screen/text.h"

namespace {

using screen_test::Rgb;
using screen_test::ScreenPixel;
using screen_test::SheetColour;

class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override { screen_test::ResetState(); }
    void TearDown() override { screen_test::ResetState(); }
    // Makes the menu the active form, through which the tests then look up its controls. Ids 1401
    // to 1407 are the buttons and 2128 to 2141 their faces, two per button with the resting one
    // first. Button 1402 is second in the range, so its faces are 2128 + 2 = 2130 at rest and 2131
    // pressed.
    runtime::Form* OpenMenu() {
        runtime::Form* form = runtime::OpenForm(1400, 1401, 1407, 2128, 2141);
        runtime::ActivateForm(form);
        return form;
    }
};

TEST_F(ButtonsTest, BackgroundIsSavedOnceAndRestoredFromBeforeTheFirstDrawing) {
    OpenMenu();
    runtime::FormLevel* level = runtime::TopFormLevel();
    screen_test::FillScreen({1, 2, 3});
    screen::ShowFormButton(1402, false, true);  // (20, 70): faces 2130, 2131
    EXPECT_EQ(ScreenPixel(20, 70), SheetColour(11, 2));
    screen::ShowFormButton(1402, true, true);
    // The last pixel of the 40 x 20 button at (20, 70), so the two probes cover opposite corners
    // of the face.
    EXPECT_EQ(ScreenPixel(59, 89), SheetColour(11, 3));
    // Drawing the pressed face must not save again: a second copy would hold the resting face, and
    // hiding would put that back instead of the fill.
    EXPECT_EQ(level->savedCount, 1);
    screen::HideFormButton(1402);
    EXPECT_EQ(ScreenPixel(20, 70), (Rgb{1, 2, 3}));
    EXPECT_EQ(ScreenPixel(59, 89), (Rgb{1, 2, 3}));
    EXPECT_EQ(level->savedCount, 0);
    EXPECT_FALSE(runtime::GetActiveObjectRecord(1402)->attributes & runtime::ObjectAttrUsable);

    // Shown again over a new background: a fresh copy is taken.
    screen_test::FillScreen({7, 8, 9});
    screen::ShowFormButton(1402, false, true);
    screen::HideFormButton(1402);
    // Had the first copy been kept after the earlier hiding, {1, 2, 3} would come back here.
    EXPECT_EQ(ScreenPixel(20, 70), (Rgb{7, 8, 9}));
}

TEST_F(ButtonsTest, ButtonsNeverDrawnOnlyChangeTheirUsableBit) {
    OpenMenu();
    screen_test::FillScreen({1, 2, 3});
    runtime::ControlRecord* control = runtime::GetActiveObjectRecord(1403);
    // The bit is cleared first so that the check after ShowFormButton proves the call has set it.
    runtime::SetObjectUsable(control, 0);
    // With the last argument false no face is drawn, so there is no background to save, and the
    // later hiding has nothing to put back.
    screen::ShowFormButton(1403, false, false);
    EXPECT_TRUE(control->attributes & runtime::ObjectAttrUsable);
    EXPECT_EQ(ScreenPixel(20, 100), (Rgb{1, 2, 3}));
    screen::HideFormButton(1403);
    EXPECT_FALSE(control->attributes & runtime::ObjectAttrUsable);
    EXPECT_EQ(runtime::TopFormLevel()->savedCount, 0);
    EXPECT_EQ(ScreenPixel(20, 100), (Rgb{1, 2, 3}));
}

TEST_F(ButtonsTest, TextButtonsAreFacesOverTheScreenWithTheirLabel) {
    runtime::Form* form = screen::BuildAlertForm(1100, "Hello", nullptr);
    runtime::OpenPlainForm(form);
    runtime::ActivateForm(form);
    runtime::ControlRecord* ok = runtime::GetActiveObjectRecord(9001);
    // "OK " with three spaces and 4 is narrower than a thumb: the button takes the
    // smallest width.
    EXPECT_EQ(ok->width, screen::MinTextButtonWidth);
    EXPECT_EQ(ok->height, 20);

    const int x = ok->x, y = ok->y, w = ok->width;
    // Finds the label's first ink pixel, going through the columns from the left and each column
    // from the top, without the button's outer pixel. A missing label cannot pass unnoticed: both
    // searches would give {-1, -1}, and the shift of one pixel expected at the end would fail.
    auto labelLeft = [&]() {
        for (int px = x; px < x + w; ++px) {
            for (int py = y; py < y + 20; ++py) {
                if (ScreenPixel(px, py) == screen_test::GlyphInk && px > x && py > y &&
                    px < x + w - 1 && py < y + 19) {
                    return std::pair<int, int>{px, py};
                }
            }
        }
        return std::pair<int, int>{-1, -1};
    };
    // Whatever lies under the button shows through its outer pixel and the face's
    // transparent column; the face's body stretches to the width, its end closes it.
    const Rgb under{1, 2, 3};
    screen_test::FillScreen(under);
    const int end = screen::TextButtonFaceEnd;
    struct Probe {
        int dx, dy;
        Rgb rest, pressed;
        const char* what;
    };
    // Offsets count from the button's corner, while the face starts one pixel further in, so the
    // magenta column 3 of the picture lands at dx 4. The right end fills the columns from w - 1 -
    // end to w - 2, and column w - 1 is background again.
    const Probe probes[] = {
        {0, 0, under, under, "outer pixel, top left"},
        {w - 1, 19, under, under, "outer pixel, bottom right"},
        {1, 1, screen_test::TextFaceRest, screen_test::TextFacePressed, "face body"},
        {4, 1, under, under, "magenta of the face"},
        {w - 2 - end, 1, screen_test::TextFaceRest, screen_test::TextFacePressed,
         "last body column"},
        {w - 1 - end, 1, screen_test::TextFaceRestEnd, screen_test::TextFacePressedEnd,
         "first end column"},
        {w - 2, 1, screen_test::TextFaceRestEnd, screen_test::TextFacePressedEnd,
         "last end column"},
    };
    screen::RenderTextButton(form, ok, false);
    const auto rest = labelLeft();
    for (const Probe& p : probes) EXPECT_EQ(ScreenPixel(x + p.dx, y + p.dy), p.rest) << p.what;

    screen::RenderTextButton(form, ok, true);
    const auto pressed = labelLeft();
    for (const Probe& p : probes) {
        EXPECT_EQ(ScreenPixel(x + p.dx, y + p.dy), p.pressed) << p.what << ", pressed";
    }
    // A pressed label moves one pixel right and one down, while the probes above show that the
    // face itself stays in place.
    EXPECT_EQ(pressed.first, rest.first + 1);
    EXPECT_EQ(pressed.second, rest.second + 1);
}

TEST_F(ButtonsTest, TextButtonOnAFormAtTheOriginKeepsTheScreenAroundItsFace) {
    runtime::Form* form = runtime::InitForm(4200);
    runtime::OpenPlainForm(form);
    runtime::ActivateForm(form);
    runtime::ControlRecord* button = runtime::GetActiveObjectRecord(4201);
    screen_test::FillScreen({1, 2, 3});
    screen::ShowFormButton(4201, false, true);
    EXPECT_EQ(button->height, 20);
    EXPECT_EQ(button->width, screen::MinTextButtonWidth);  // no label: the smallest width
    // The button's own corner keeps the fill because the face begins one pixel in from it, both
    // across and down.
    EXPECT_EQ(ScreenPixel(button->x, button->y), (Rgb{1, 2, 3}));
    EXPECT_EQ(ScreenPixel(button->x + 1, button->y + 1), screen_test::TextFaceRest);
}

}  // namespace
