// Controls: every tracking result with a scripted stylus, the looks drawn on the way,
// and the events bitmap controls queue.
#include "screen/controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/script.h"
#include "runtime/event_queue.h"
#include "runtime/forms.h"
#include "screen/fixture.h"

namespace {

using screen_test::IndexColour;
using screen_test::Rgb;
using screen_test::SheetColour;

// Looks seen at one screen point, one entry per update that covered it.
int watchX = 0, watchY = 0;
std::vector<Rgb> looks;
// Called for each requested update. The rectangle's right and bottom edges are exclusive, and the
// pixel is read at once, so an entry records what the surface held at the moment of the request.
void WatchPoint(int x, int y, int w, int h) {
    if (watchX >= x && watchX < x + w && watchY >= y && watchY < y + h) {
        looks.push_back(screen_test::ScreenPixel(watchX, watchY));
    }
}

// Takes the queued program events out of SDL's queue in order. Each one carries a heap block in
// data1 which the receiver owns, so it is copied first and then freed.
std::vector<runtime::Event> TakeProgramEvents() {
    std::vector<runtime::Event> events;
    SDL_Event raw;
    // Only the program's own events: the pen's stay queued for the stylus to follow.
    while (SDL_PeepEvents(&raw, 1, SDL_GETEVENT, SDL_EVENTMASK(runtime::ProgramEventType)) == 1) {
        runtime::Event event;
        memcpy(&event, raw.user.data1, sizeof event);
        free(raw.user.data1);
        events.push_back(event);
    }
    return events;
}

class ControlsTest : public ::testing::Test {
protected:
    // The observer goes in last because ResetState removes it. Filling the screen asks for no
    // update, so a test begins with an empty list of looks.
    void SetUp() override {
        screen_test::ResetState();
        screen_test::FillScreen({0, 0, 0});
        looks.clear();
        platform::SetUpdateObserver(WatchPoint);
    }
    void TearDown() override { screen_test::ResetState(); }
    // Makes the form active without putting it on the form stack, and moves the watched point to
    // the control's top left pixel. Any face drawn at the control's corner then shows up in the
    // list of looks.
    runtime::ControlRecord* Open(uint16_t formId, uint16_t controlId) {
        runtime::Form* form = runtime::InitForm(formId);
        runtime::SetActiveForm(form);
        runtime::ControlRecord* control = runtime::GetActiveObjectRecord(controlId);
        watchX = control->x;
        watchY = control->y;
        return control;
    }
};

// SheetColour works from its arguments alone, so these constants do not depend on the order in
// which the globals of different files are set up. They come to {139, 10, 200} and {139, 14, 197}.
const Rgb MenuRest = SheetColour(11, 0);     // bitmap 2128
const Rgb MenuPressed = SheetColour(11, 1);  // bitmap 2129

TEST_F(ControlsTest, TrackBitmapButtonAnswersEveryWayThePenCanGo) {
    struct Case {
        const char* name;
        const char* script;
        bool usable;
        uint16_t result;
        std::vector<Rgb> looks;
    };
    // The point (30, 50) lies in the button and (150, 150) outside it. A look is expected only
    // when the pen crosses the edge or tracking ends, so the moves inside the button in the tap
    // case add none. In the stop case the release lies behind a very long wait, so only the quit
    // can end the tracking in good time.
    const Case cases[] = {
        {"out and back in, released inside",
         "down 30 50\nwait 20\nmove 150 150\nwait 20\nmove 30 50\nwait 20\nup\n",
         true,
         screen::TrackSelected,
         {MenuPressed, MenuRest, MenuPressed, MenuRest}},
        {"released outside",
         "down 30 50\nwait 20\nmove 150 150\nwait 20\nup\n",
         true,
         screen::TrackCancelled,
         {MenuPressed, MenuRest}},
        {"a tap within one fetch, moves and all", "down 30 50\nmove 31 51\nmove 32 52\nup\n",
         true,
         screen::TrackSelected,
         {MenuPressed, MenuRest}},
        {"asked to stop while held inside", "down 30 50\nwait 20\nquit\nwait 100000\nup\n",
         true,
         screen::TrackCancelled,
         {MenuPressed, MenuRest}},
        {"down outside", "down 150 150\nwait 20\nup\n", true, screen::TrackNotTaken, {}},
        {"pen not down", "", true, screen::TrackNotTaken, {}},
        {"not usable", "down 30 50\nwait 20\nup\n", false, screen::TrackNotTaken, {}},
    };
    for (const Case& c : cases) {
        looks.clear();
        runtime::ControlRecord* control = Open(1400, 1401);  // (20, 40), 40 x 20
        // Set for each case, because one case turns the control off and the following ones must
        // not depend on what it left behind.
        runtime::SetObjectUsable(control, c.usable ? 1 : 0);
        platform::StartScriptFromText(c.script);
        EXPECT_EQ(screen::TrackBitmapButton(control, 2128, 2129), c.result) << c.name;
        EXPECT_EQ(looks, c.looks) << c.name;
        // Stopping the script and emptying the queue keeps unread pen events of one case from
        // steering the next.
        platform::StopScript();
        runtime::DiscardQueuedEvents();
    }
}

TEST_F(ControlsTest, TrackFileButtonHandsBackTheControlOnlyWhenSelected) {
    runtime::ControlRecord* control = Open(4000, 4004);  // (160, 10)
    // A pointer that is neither null nor the control, so the check after the call proves that the
    // function wrote to it. It is only compared, not followed.
    runtime::ControlRecord* out = reinterpret_cast<runtime::ControlRecord*>(1);
    platform::StartScriptFromText("down 170 15\nwait 20\nup\n");
    EXPECT_EQ(screen::TrackFileButton(4004, 2037, 2038, &out), screen::TrackSelected);
    EXPECT_EQ(out, control);
    // Pictures 2037 and 2038 come from the files named 34 and 35, and the fixture colours a
    // picture by its file number. The pressed face therefore shows as IndexColour(35).
    EXPECT_EQ(looks, (std::vector<Rgb>{IndexColour(35), IndexColour(34)}));

    // Here out still holds the control from the first run, so finding null afterwards shows that a
    // cancelled tracking clears it.
    platform::StartScriptFromText("down 170 15\nwait 20\nmove 0 300\nwait 5\nup\n");
    EXPECT_EQ(screen::TrackFileButton(4004, 2037, 2038, &out), screen::TrackCancelled);
    EXPECT_EQ(out, nullptr);
    platform::StartScriptFromText("");
    // Filled again because the cancelled run left it null, which would hide a call that writes
    // nothing.
    out = control;
    EXPECT_EQ(screen::TrackFileButton(4004, 2037, 2038, &out), screen::TrackNotTaken);
    EXPECT_EQ(out, nullptr);
}

std::vector<int> feedback;
// Keeps only the pressed flag, as 1 or 0, in the order of the calls.
void Feedback(runtime::Form*, runtime::ControlRecord*, bool pressed) {
    feedback.push_back(pressed);
}

TEST_F(ControlsTest, TrackWithFeedbackReportsEachCrossingAndTheRelease) {
    runtime::ControlRecord* control = Open(1400, 1402);  // (20, 70)
    feedback.clear();
    platform::StartScriptFromText(
        "down 25 75\nwait 10\nmove 100 75\nwait 10\nmove 25 75\nwait 10\nup\n");
    EXPECT_EQ(screen::TrackWithFeedback(control, Feedback), screen::TrackSelected);
    // The pen enters, leaves, enters again and is released, which gives the last 0. In the second
    // script the pen is already outside when it is lifted, so the release adds no further call.
    EXPECT_EQ(feedback, (std::vector<int>{1, 0, 1, 0}));
    feedback.clear();
    platform::StartScriptFromText("down 25 75\nwait 10\nmove 100 75\nwait 10\nup\n");
    EXPECT_EQ(screen::TrackWithFeedback(control, Feedback), screen::TrackCancelled);
    EXPECT_EQ(feedback, (std::vector<int>{1, 0}));
}

runtime::Event PenDownAt(int16_t x, int16_t y) {
    runtime::Event event = {};
    event.kind = runtime::EvPenDown;
    event.x = x;
    event.y = y;
    return event;
}

// Selection takes two rounds through the queue. The pen-down event only queues EvControlEnter;
// handling that event follows the pen and, on a release inside, stores the new value and queues
// EvControlSelect.
TEST_F(ControlsTest, ToggleShowsItsNextValueAndSelectsWithIt) {
    runtime::ControlRecord* toggle = Open(4000, 4001);  // kind 1 at (10, 10), value 0
    platform::StartScriptFromText("down 15 15\nwait 30\nup\n");
    runtime::Event down = PenDownAt(15, 15);
    EXPECT_TRUE(screen::HandleBitmapControlEvent(4001, down, 2128, 2129));
    // The pen is at (15, 15) and 4004 starts at x 160, so the call must refuse the event. The
    // single queued event below also shows that the refusal queued nothing.
    EXPECT_FALSE(screen::HandleBitmapControlEvent(4004, down, 2128, 2129)) << "not on 4004";
    std::vector<runtime::Event> queued = TakeProgramEvents();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].kind, runtime::EvControlEnter);
    EXPECT_EQ(queued[0].data.control.controlId, 4001);
    EXPECT_EQ(queued[0].data.control.control, toggle);

    EXPECT_TRUE(screen::HandleBitmapControlEvent(4001, queued[0], 2128, 2129));
    // Only one look appears because the face drawn on pressing is already that of the new value,
    // and nothing needs drawing again at release.
    EXPECT_EQ(looks, (std::vector<Rgb>{MenuPressed})) << "the look of value 1, kept at release";
    EXPECT_TRUE(toggle->attributes & runtime::ObjectAttrValue);
    queued = TakeProgramEvents();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].kind, runtime::EvControlSelect);
    EXPECT_EQ(queued[0].data.control.controlId, 4001);
    EXPECT_EQ(queued[0].data.control.value & 0xFF, 1u);
    EXPECT_EQ(queued[0].x, 15);
}

TEST_F(ControlsTest, RepeatingControlRepeatsWhileHeldAndSelectsNothing) {
    Open(4000, 4002);  // kind 5 at (60, 10)
    platform::StartScriptFromText("down 70 15\nwait 100\nup\n");
    runtime::Event enter = {};
    enter.kind = runtime::EvControlEnter;
    enter.data.control.controlId = 4002;
    // Read before the call, since the first repeat event is compared with this reading plus 21.
    const uint32_t start = runtime::Ticks();
    EXPECT_TRUE(screen::HandleBitmapControlEvent(4002, enter, 2128, 2129));
    std::vector<runtime::Event> queued = TakeProgramEvents();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].kind, runtime::EvControlRepeat);
    EXPECT_EQ(queued[0].data.control.value, start + 21) << "at once, due 21 ms on";

    int repeats = 0;
    runtime::Event repeat = queued[0];
    // Each handled repeat event queues exactly one successor with a later due time, and that
    // successor is fed back in. The call returns false once the pen has been lifted, which ends
    // the loop; the limit of 100 stops a control that would repeat for ever.
    for (;;) {
        const uint32_t due = repeat.data.control.value;
        if (!screen::HandleBitmapControlEvent(4002, repeat, 2128, 2129)) break;
        queued = TakeProgramEvents();
        ASSERT_EQ(queued.size(), 1u);
        ASSERT_EQ(queued[0].kind, runtime::EvControlRepeat);
        EXPECT_GT(queued[0].data.control.value, due);
        repeat = queued[0];
        ASSERT_LT(++repeats, 100);
    }
    EXPECT_GT(repeats, 2);
    EXPECT_TRUE(TakeProgramEvents().empty()) << "released inside: nothing queued";
}

TEST_F(ControlsTest, ReleaseOutsideQueuesExitAndRestoresTheLook) {
    Open(4000, 4001);
    platform::StartScriptFromText("down 15 15\nwait 10\nmove 200 200\nwait 10\nup\n");
    // The event is built by hand to skip the pen-down round. Only the kind and the control's id
    // are filled in, so the handler has to manage with those.
    runtime::Event enter = {};
    enter.kind = runtime::EvControlEnter;
    enter.data.control.controlId = 4001;
    EXPECT_FALSE(screen::HandleBitmapControlEvent(4001, enter, 2128, 2129));
    // Leaving the control brings back the face of value 0, which the toggle still has, and the
    // release outside draws nothing more.
    EXPECT_EQ(looks, (std::vector<Rgb>{MenuPressed, MenuRest}));
    std::vector<runtime::Event> queued = TakeProgramEvents();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].kind, runtime::EvControlExit);
    // The exit event describes the pen at its release: up, and at the point it was moved to.
    EXPECT_EQ(queued[0].penDown, 0);
    EXPECT_EQ(queued[0].x, 200);
}

TEST_F(ControlsTest, KindTwoTogglesWithoutBeingDrawn) {
    runtime::ControlRecord* control = Open(4000, 4003);  // kind 2 at (110, 10)
    platform::StartScriptFromText("down 115 15\nwait 10\nup\n");
    runtime::Event enter = {};
    enter.kind = runtime::EvControlEnter;
    enter.data.control.controlId = 4003;
    EXPECT_TRUE(screen::HandleBitmapControlEvent(4003, enter, 2128, 2129));
    // The value changes and an event is queued although no update covered the control's corner.
    EXPECT_TRUE(looks.empty());
    EXPECT_TRUE(control->attributes & runtime::ObjectAttrValue);
    EXPECT_EQ(TakeProgramEvents().size(), 1u);
}

TEST_F(ControlsTest, SelectControlQueuesTheSelection) {
    runtime::ControlRecord* control = Open(1400, 1403);
    // No script runs here: the call queues the selection by itself, without any pen tracking.
    screen::SelectControl(control);
    std::vector<runtime::Event> queued = TakeProgramEvents();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].kind, runtime::EvControlSelect);
    EXPECT_EQ(queued[0].data.control.controlId, 1403);
    EXPECT_EQ(queued[0].data.control.control, control);
}

TEST_F(ControlsTest, HelpButtonTakesTheSizeOfItsPicture) {
    runtime::ControlRecord* control = Open(4000, 4006);  // unusable, 40 x 20 at (10, 150)
    screen::DrawHelpButton(4006, 2037);
    EXPECT_TRUE(control->attributes & runtime::ObjectAttrUsable);
    EXPECT_EQ(control->width, 20);
    EXPECT_EQ(control->height, 20);
    // The picture is 20 x 20 and the control sits at (10, 150), so (29, 169) is the last pixel it
    // covers. The form file gave the control a width of 40, which the call has replaced.
    EXPECT_EQ(screen_test::ScreenPixel(29, 169), IndexColour(34));
    screen::DrawHelpButton(4006, 4444);  // no such picture: bounds stay
    EXPECT_EQ(control->width, 20);
}

TEST_F(ControlsTest, SkinAndDelayAreKeptAsGiven) {
    screen::Skin skin = {};
    screen::GetSkin(&skin);
    // The zeros come from the empty skin that ResetState puts in before each test.
    for (uint16_t id : skin.ids) EXPECT_EQ(id, 0);
    screen::SetSkin(screen::AlertSkin);
    screen::GetSkin(&skin);
    EXPECT_EQ(skin.ids[0], 2036);
    EXPECT_EQ(skin.ids[9], 2038);
    screen::GetSkin(nullptr);  // reported, nothing happens
    // The call returns the delay it replaces: first the -1 set by ResetState, then the 2000 just
    // stored.
    EXPECT_EQ(screen::SetAutoSelectDelay(2000), -1);
    EXPECT_EQ(screen::SetAutoSelectDelay(-1), 2000);
}

}  // namespace
