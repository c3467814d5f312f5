// Alerts: geometry from the message, answers by tapping, and the screen and skin put
// back exactly.
#include "screen/alerts.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/script.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/controls.h"
#include "screen/fixture.h"

namespace {

// The skin, form stack, script and event queue are reached through free functions, so they outlive
// a single test. ResetState therefore runs on both sides of each test, and TearDown still runs
// when an ASSERT leaves a test early with a form open.
class AlertsTest : public ::testing::Test {
protected:
    void SetUp() override { screen_test::ResetState(); }
    void TearDown() override { screen_test::ResetState(); }
};

// Five words that are each expected to take a line of their own in the 150 wide message field, so
// the text needs 5 * 13 = 65 pixels.
const char* const FiveLines =
    "WWWWWWWWWWWWWWWW WWWWWWWWWWWWWWWW WWWWWWWWWWWWWWWW WWWWWWWWWWWWWWWW WWWWWWWWWWWWWWWW";

// The form is the text height plus 100 and stands on the bottom edge of the 320 high screen, with
// the text centred in it. For 26 pixels of text the form is 126 high at y 194, and the field
// starts at 194 + 63 - 13 = 244. Five lines give 166, 154 and 204.
TEST_F(AlertsTest, GeometryFollowsTheMessage) {
    struct Case {
        uint16_t alertId;
        const char* message;
        int formHeight;  // line height 13
        int textHeight;
        uint16_t type;
    };
    const Case cases[] = {
        {1100, "Please, select a dice to throw!", 126, 26, 3},  // one line counts as two
        {1000, "", 126, 26, 3},
        {1200, FiveLines, 166, 66, 1},  // 65 rounded up to even
    };
    for (const Case& c : cases) {
        // No case expects 99, so the check on the type passes only if BuildAlertForm wrote through
        // the pointer.
        uint16_t type = 99;
        runtime::Form* form = screen::BuildAlertForm(c.alertId, c.message, &type);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(form->height, c.formHeight) << c.message;
        EXPECT_EQ(form->y, 320 - c.formHeight);
        EXPECT_EQ(form->x, 0);
        EXPECT_EQ(form->width, 240);
        EXPECT_EQ(form->defaultResult, 9001);
        const runtime::Rect field = runtime::GetObjectBoundsById(form, 9003);
        EXPECT_EQ(field.x, 70);
        EXPECT_EQ(field.width, 150);
        EXPECT_EQ(field.height, c.textHeight);
        EXPECT_EQ(field.y, form->y + c.formHeight / 2 - c.textHeight / 2);
        // The answers stand in a row centred on the bottom bar.
        const runtime::Rect first = runtime::GetObjectBoundsById(form, 9001);
        // Answers are numbered from 9001, and the object count also includes the message field,
        // hence the minus one. Alert 1200 has three objects, so its last answer is 9000 + 3 - 1 =
        // 9002.
        const runtime::Rect last =
            runtime::GetObjectBoundsById(form, uint16_t(9000 + runtime::GetObjectCount(form) - 1));
        // In a centred row the left margin equals the right one, so the two outer edges add up to
        // 240. A row of odd width cannot be centred exactly: 101 pixels starting at 69 end at 170,
        // which gives 239.
        EXPECT_LE(std::abs(first.x + (last.x + last.width) - 240), 1) << c.message;
        EXPECT_EQ(first.y, 298);
        EXPECT_EQ(first.height, 20);
    }
    // The type pointer is optional, and null is passed when the caller has no use for it.
    runtime::Form* form = screen::BuildAlertForm(1200, "x", nullptr);
    EXPECT_EQ(runtime::GetObjectCount(form), 3);
    const runtime::Rect yes = runtime::GetObjectBoundsById(form, 9001);
    const runtime::Rect cancel = runtime::GetObjectBoundsById(form, 9002);
    EXPECT_EQ(yes.width, screen::MinTextButtonWidth) << "a short answer is a thumb wide";
    EXPECT_EQ(cancel.x, yes.x + yes.width + 12) << "side by side, a gap apart";
    EXPECT_STREQ(runtime::GetObjectTextBuffer(runtime::GetObjectRecord(form, 2)), "CANCEL");
    EXPECT_STREQ(runtime::GetFormTitle(form), "WARNING ");
}

// The second, shorter message shows that the buffer is replaced and ended anew, with no tail of
// the long one left behind.
TEST_F(AlertsTest, MessageBufferHoldsAtMostNinetyNineCharacters) {
    const std::string longMessage(150, 'a');
    screen::BuildAlertForm(1000, longMessage.c_str(), nullptr);
    EXPECT_EQ(strlen(screen::AlertMessageBuffer()), 99u);
    screen::BuildAlertForm(1000, "short", nullptr);
    EXPECT_STREQ(screen::AlertMessageBuffer(), "short");
}

// The expected result doubles as an offset from id 9001: yes is 0 and button 9001, cancel is 1 and
// button 9002.
struct Answer {
    const char* name;
    uint16_t expected;  // also which button is tapped, at its middle
};

TEST_F(AlertsTest, TappedAnswerComesBackAndTheScreenIsPutBack) {
    const char* message =
        "You are going to erase all records in the hall of fame. Are you sure you want to do this?";
    const Answer answers[] = {{"yes", 0}, {"cancel", 1}};
    for (const Answer& a : answers) {
        // A screen to come back to: the common background and a menu's buttons.
        runtime::Form* menu = runtime::OpenForm(1400, 1401, 1407, 2128, 2141);
        runtime::ActivateForm(menu);
        runtime::DrawForm(2018);
        // A recognisable id in slot 0 and zeros elsewhere make anything the alert's skin leaves
        // behind show up after the answer.
        screen::Skin menuSkin = {};
        menuSkin.ids[0] = 4000;
        screen::SetSkin(menuSkin);
        SDL_Surface* screenSurface = platform::DisplaySurface();
        std::vector<uint8_t> before(size_t(screenSurface->pitch) * 320);
        memcpy(before.data(), screenSurface->pixels, before.size());

        // Built just to learn where the button will be; ShowAlert gets the same id and message, so
        // its layout matches.
        runtime::Form* alert = screen::BuildAlertForm(1200, message, nullptr);
        const runtime::Rect button =
            runtime::GetObjectBoundsById(alert, uint16_t(9001 + a.expected));
        const int buttonX = button.x + button.width / 2, buttonY = button.y;
        const std::string shot =
            screen_test::TestOutputPath(std::string("alert-1200-") + a.name + ".png");
        const std::string script = "wait 100\nshot " + shot + "\ntap " + std::to_string(buttonX) +
                                   " " + std::to_string(buttonY + 5) + "\nwait 50\n";
        // The script has to be started first, because ShowAlert returns only once it has an
        // answer. The shot comes before the tap, while the alert is still up.
        platform::StartScriptFromText(script.c_str());
        EXPECT_EQ(screen::ShowAlert(1200, message, " ", " "), a.expected) << a.name;
        platform::PresentUpdates();

        EXPECT_EQ(memcmp(before.data(), screenSurface->pixels, before.size()), 0)
            << "the screen after the alert is the screen before it";
        screen::Skin skin = {};
        screen::GetSkin(&skin);
        EXPECT_EQ(skin.ids[0], 4000);
        EXPECT_EQ(skin.ids[3], 0);
        EXPECT_EQ(runtime::GetActiveForm(), menu);
        // With the menu still open the top is 0, so the alert has taken its own entry off the
        // stack.
        EXPECT_EQ(runtime::FormStack.top, 0);
        // The fixture does not reset between the two answers. The menu, script and queued events
        // must go here, or the second alert would start on top of the first one's leftovers.
        runtime::CloseForm(nullptr);
        platform::StopScript();
        runtime::DiscardQueuedEvents();
    }
}

// A stop request ends the alert with 0, the result of default button 9001. The event must still be
// there for the next GetEvent, otherwise the caller would never learn that the program has to end.
TEST_F(AlertsTest, StopRequestAnswersTheDefaultAndStaysQueued) {
    platform::StartScriptFromText("wait 50\nquit\n");
    EXPECT_EQ(screen::ShowAlert(1200, "Stop?", " ", " "), 0);
    runtime::Event event = {};
    runtime::GetEvent(event);
    EXPECT_EQ(event.kind, runtime::EvAppStop);
}

// The form is opened and drawn step by step, since ShowAlert would have closed it before a pixel
// could be read. The skin is set before DrawForm so that the drawing uses it. Starting from a
// black screen lets the pixel just above the form prove that nothing was painted outside it.
TEST_F(AlertsTest, AlertIsDrawnUnderItsSkin) {
    screen_test::FillScreen({0, 0, 0});
    platform::StartScriptFromText("wait 50\nquit\n");
    // Seen by the shot of the run above; here the parts are checked while it is open.
    runtime::Form* form =
        screen::BuildAlertForm(1100, "Please, enter name for each player", nullptr);
    runtime::OpenPlainForm(form);
    runtime::ActivateForm(form);
    screen::SetSkin(screen::AlertSkin);
    runtime::DrawForm(0);
    const int top = form->y;
    EXPECT_EQ(screen_test::ScreenPixel(100, top + 10), screen_test::IndexColour(33))
        << "background 2036";
    EXPECT_EQ(screen_test::ScreenPixel(100, 319), screen_test::IndexColour(32))
        << "bottom bar 2035";
    EXPECT_EQ(screen_test::ScreenPixel(0, top + 50), screen_test::IndexColour(31))
        << "left bar 2030";
    EXPECT_EQ(screen_test::ScreenPixel(239, top + 50), screen_test::IndexColour(31)) << "right bar";
    EXPECT_EQ(screen_test::ScreenPixel(100, top - 1), (screen_test::Rgb{0, 0, 0}))
        << "above the form";
    runtime::CloseForm(nullptr);
}

}  // namespace
