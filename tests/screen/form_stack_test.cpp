// The form stack and modal loop: how forms end, nested forms on a stop request, the
// auto-select, the help button, and what closing leaves active.
#include "runtime/form_stack.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/script.h"
#include "runtime/event_queue.h"
#include "runtime/forms.h"
#include "screen/controls.h"
#include "screen/fixture.h"

namespace {

using screen_test::Rgb;

// Handlers are free functions that get just the event, so they leave their record in these
// file-level objects for the test body to read afterwards.
struct Seen {
    std::vector<uint32_t> kinds;
    int exits = 0;
    int selects = 0;
};
Seen outer, inner;

// Both records are cleared before each test because they outlive it. The reset in TearDown also
// runs after a failed ASSERT, so levels left on the form stack don't reach the next test.
class FormStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_test::ResetState();
        outer = {};
        inner = {};
        platform::StartScriptFromText("");  // virtual clock: fetches take no real time
    }
    void TearDown() override { screen_test::ResetState(); }
};

void Note(Seen& seen, const runtime::Event& event) {
    seen.kinds.push_back(event.kind);
    if (event.kind == runtime::EvFormExit) seen.exits++;
    if (event.kind == runtime::EvControlSelect) seen.selects++;
}

// Runs one form modally from open to close and returns its result. The form that was active before
// is kept and handed to CloseForm, which makes it active again; this lets a handler call RunPlain
// while an outer form's loop is still running.
uint16_t RunPlain(uint16_t formId, runtime::FormHandler handler) {
    runtime::Form* form = runtime::OpenForm(formId, 0, 0, 0, 0);
    runtime::Form* previous = runtime::ActivateForm(form);
    runtime::DrawForm(0);
    const uint16_t result = runtime::RunForm(handler);
    runtime::CloseForm(previous);
    return result;
}

// Returning false leaves the event to the default handling, which is what turns a button selection
// into the form's result.
bool Watch(runtime::Event& event) {
    Note(outer, event);
    return false;
}

TEST_F(FormStackTest, PlainButtonSelectionEndsTheFormWithItsId) {
    runtime::InitForm(4200);
    runtime::Form* form = runtime::OpenForm(4200, 0, 0, 0, 0);
    runtime::ActivateForm(form);
    // Queued before the loop starts, so RunForm finds the selection waiting and needs no pen
    // input.
    runtime::QueueControlSelect(runtime::GetActiveObjectRecord(4201));
    EXPECT_EQ(runtime::RunForm(Watch), 4201);
    runtime::CloseForm(nullptr);
    EXPECT_EQ(outer.exits, 1) << "sent to the handler as the loop finished";
    EXPECT_FALSE(form->attributes & runtime::FormAttrRunning);
}

// Returning true keeps the selection from ending the form, so the posted EvFormExit ends it
// instead. The result is then 4200, not the button's 4201.
bool ConsumeSelects(runtime::Event& event) {
    Note(outer, event);
    if (event.kind == runtime::EvControlSelect) {
        runtime::PostEventKind(runtime::EvFormExit);
        return true;
    }
    return false;
}

TEST_F(FormStackTest, ConsumedSelectionKeepsTheFormRunning) {
    runtime::Form* form = runtime::OpenForm(4200, 0, 0, 0, 0);
    runtime::ActivateForm(form);
    runtime::QueueControlSelect(runtime::GetActiveObjectRecord(4201));
    EXPECT_EQ(runtime::RunForm(ConsumeSelects), 4200) << "ended by EvFormExit: default result";
    runtime::CloseForm(nullptr);
    EXPECT_EQ(outer.selects, 1);
    EXPECT_EQ(outer.exits, 1);
}

// Posts the stop as soon as the inner form is entered, while two modal loops are nested.
bool InnerHandler(runtime::Event& event) {
    Note(inner, event);
    if (event.kind == runtime::EvFormEnter) runtime::PostEventKind(runtime::EvAppStop);
    return false;
}

// The inner loop runs entirely inside this call, so the outer loop sees nothing more until the
// inner form has ended and closed.
bool OuterOpensInner(runtime::Event& event) {
    Note(outer, event);
    if (event.kind == runtime::EvFormEnter) {
        EXPECT_EQ(RunPlain(4300, InnerHandler), 4300);
        return true;
    }
    return false;
}

// The stop is posted once but ends both loops: the inner returns its default 4300, then the outer
// finds the same event and returns 4200. Neither takes it off the queue, so GetEvent still
// delivers it.
TEST_F(FormStackTest, StopRequestEndsEveryLevelAndStaysQueued) {
    EXPECT_EQ(RunPlain(4200, OuterOpensInner), 4200);
    EXPECT_EQ(inner.exits, 1);
    EXPECT_EQ(outer.exits, 1);
    EXPECT_EQ(runtime::FormStack.top, -1);
    runtime::Event event = {};
    runtime::GetEvent(event);
    EXPECT_EQ(event.kind, runtime::EvAppStop) << "left for the main loop";
}

uint32_t endAfter = 0;
// Ends a form that nothing else ends, judged on idle events by how long the top level has been
// open. endAfter must exceed the auto-select delay, here 3000 against 2000, or the form would
// close before the delay had passed.
bool EndLater(runtime::Event& event) {
    Note(outer, event);
    if (event.kind == runtime::EvNone &&
        runtime::Ticks() - runtime::TopFormLevel()->openTicks > endAfter) {
        runtime::PostEventKind(runtime::EvFormExit);
    }
    return false;
}

TEST_F(FormStackTest, LoneButtonSelectsItselfAfterTheDelay) {
    struct Case {
        uint16_t formId;
        const char* script;
        uint16_t result;
        int selects;
    };
    const Case cases[] = {
        {4200, "", 4201, 1},                         // one button: selected by itself
        {4300, "", 4300, 0},                         // two: nothing, and only tried once
        {4200, "wait 500\ntap 200 300\n", 4200, 0},  // the pen came first
    };
    for (const Case& c : cases) {
        outer = {};
        platform::StartScriptFromText(c.script);
        endAfter = 3000;
        screen::SetAutoSelectDelay(2000);
        const uint32_t start = runtime::Ticks();
        EXPECT_EQ(RunPlain(c.formId, EndLater), c.result) << c.formId << " " << c.script;
        const uint32_t took = runtime::Ticks() - start;
        EXPECT_EQ(outer.selects, c.selects) << c.formId << " " << c.script;
        // Ticks follow the script's virtual clock, so the window can be as narrow as 2000 to 2099.
        // The cases without a selection run on until EndLater stops them.
        if (c.selects) {
            EXPECT_GE(took, 2000u);
            EXPECT_LT(took, 2100u);
        }
        // Leftover events would otherwise be read by the next case's loop.
        runtime::DiscardQueuedEvents();
    }
}

TEST_F(FormStackTest, HelpButtonSitsTopRightWithTheSkinsSize) {
    screen::Skin skin = {};
    skin.ids[screen::SkinHelp] = 2037;  // 20 x 20
    skin.ids[screen::SkinHelpPressed] = 2038;
    screen::SetSkin(skin);
    runtime::Form* form = runtime::OpenForm(1500, 1513, 1514, 2146, 2149);
    runtime::ActivateForm(form);
    runtime::FormLevel* level = runtime::TopFormLevel();
    EXPECT_EQ(level->helpObjectId, 1515);
    // The help button isn't counted here, although it is a third object of the form.
    EXPECT_EQ(level->buttonCount, 2);
    runtime::DrawForm(2018);
    runtime::ControlRecord* help = runtime::GetActiveObjectRecord(1515);
    ASSERT_NE(help, nullptr);
    // Flush with the right edge: screen width 240 less the skin picture's 20 gives 220.
    EXPECT_EQ(help->x, 220);
    EXPECT_EQ(help->y, 0);
    EXPECT_EQ(help->width, 20);
    EXPECT_EQ(help->height, 20);
    EXPECT_EQ(screen_test::ScreenPixel(225, 5), screen_test::IndexColour(34));
    EXPECT_EQ(screen_test::ScreenPixel(20, 100), screen_test::SheetColour(9, 0)) << "button 1513";
    EXPECT_EQ(screen_test::ScreenPixel(100, 100), screen_test::SheetColour(9, 2)) << "button 1514";
    EXPECT_EQ(screen_test::ScreenPixel(5, 300), screen_test::Picture16Colour);
    runtime::CloseForm(nullptr);

    // Opened again: reset from the pristine copy, so one help button only.
    form = runtime::OpenForm(1500, 1513, 1514, 2146, 2149);
    // Two buttons and one help button. Had the first opening's help button stayed in the form, the
    // count would be 4.
    EXPECT_EQ(runtime::GetObjectCount(form), 3);
    runtime::CloseForm(nullptr);
}

TEST_F(FormStackTest, FormWithoutButtonsDrawsAndTracksNone) {
    // A colour the form doesn't use, so white at the probed point proves that DrawForm erased it.
    screen_test::FillScreen({1, 2, 3});
    runtime::Form* form = runtime::OpenForm(1400, 0, 0, 0, 0);
    runtime::ActivateForm(form);
    runtime::DrawForm(0);
    EXPECT_EQ(screen_test::ScreenPixel(20, 40), (Rgb{255, 255, 255})) << "erased, no button";
    platform::StartScriptFromText("down 25 45\nwait 10\nup\n");
    runtime::Event down = {};
    down.kind = runtime::EvPenDown;
    runtime::TopFormLevel()->userHandler = nullptr;
    // False means the pen-down was not taken, as there is no button to track.
    EXPECT_FALSE(runtime::FormSystemHandler(down));
    runtime::CloseForm(nullptr);
}

TEST_F(FormStackTest, ClosingWithNoPreviousFormLeavesTheClosedOneActive) {
    runtime::Form* first = runtime::InitForm(4200);
    runtime::SetActiveForm(first);
    runtime::Form* form = runtime::OpenForm(4300, 0, 0, 0, 0);
    EXPECT_EQ(runtime::ActivateForm(form), first);
    runtime::CloseForm(nullptr);
    EXPECT_EQ(runtime::GetActiveForm(), form);
    form = runtime::OpenForm(4300, 0, 0, 0, 0);
    // Opening 4300 again yields the same form record, still active from before, so previous equals
    // form and restoring it changes nothing.
    runtime::Form* previous = runtime::ActivateForm(form);
    runtime::CloseForm(previous);
    EXPECT_EQ(runtime::GetActiveForm(), form) << "previous was 4300 itself";
}

// The exit has to come first, so that a running form's loop ends before the request for the next
// form is read.
TEST_F(FormStackTest, GotoFormQueuesExitThenTheNextForm) {
    runtime::GotoForm(1400);
    runtime::Event event = {};
    runtime::GetEvent(event);
    EXPECT_EQ(event.kind, runtime::EvFormExit);
    runtime::GetEvent(event);
    EXPECT_EQ(event.kind, runtime::EvGotoForm);
    EXPECT_EQ(event.data.form.formId, 1400);
}

// Every OpenForm needs its CloseForm, even a refused one. After the refusal, drawing and running
// do nothing and the result is 0. The pairing close must not pop a real level, so top stays at
// FormStackDepth - 1 until the last loop brings it to -1, the empty stack.
TEST_F(FormStackTest, OpeningPastTheStackDepthPushesNothing) {
    for (int i = 0; i < runtime::FormStackDepth; ++i) {
        ASSERT_NE(runtime::OpenForm(4200, 0, 0, 0, 0), nullptr);
    }
    EXPECT_EQ(runtime::OpenForm(4200, 0, 0, 0, 0), nullptr);
    runtime::DrawForm(0);
    EXPECT_EQ(runtime::RunForm(nullptr), 0);
    runtime::CloseForm(nullptr);  // pairs with the refused open
    EXPECT_EQ(runtime::FormStack.top, runtime::FormStackDepth - 1);
    for (int i = 0; i < runtime::FormStackDepth; ++i) runtime::CloseForm(nullptr);
    EXPECT_EQ(runtime::FormStack.top, -1);
}

}  // namespace
