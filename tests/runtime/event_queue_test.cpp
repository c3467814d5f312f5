#include "runtime/event_queue.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "runtime/forms.h"
#include "runtime/frm_bytes.h"
#include "runtime/resources.h"
#include "support/sdl_video.h"

using namespace runtime;
using namespace testdata;

namespace {

// The virtual clock keeps the 10 ms pause of every fetch from slowing the tests.
class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        DiscardQueuedEvents();
        platform::UseVirtualClock(true);
    }
    void TearDown() override {
        DiscardQueuedEvents();
        platform::UseVirtualClock(false);
        ClearActiveForm();
        ReleaseFormTable(WorkingForms);
        ReleaseFormTable(PristineForms);
    }
    void ActivateForm(const std::vector<ObjectLayout>& objects) {
        std::string bytes = FormFile({{1400, 0, 0, 240, 320, objects}});
        ParseFormFile(Bytes(bytes), bytes.size(), WorkingForms);
        ParseFormFile(Bytes(bytes), bytes.size(), PristineForms);
        SetActiveForm(InitForm(1400));
    }
    static void PushRaw(Uint8 type, int x = 0, int y = 0) {
        SDL_Event raw = {};
        raw.type = type;
        if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
            raw.button.button = SDL_BUTTON_LEFT;
            raw.button.x = static_cast<Uint16>(x);
            raw.button.y = static_cast<Uint16>(y);
        } else if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
            raw.key.keysym.sym = SDLK_UP;
            raw.key.keysym.scancode = 111;
            raw.key.keysym.unicode = 0;
        }
        ASSERT_EQ(SDL_PushEvent(&raw), 0);
    }
    static Event Next() {
        Event event = {};
        GetEvent(event);
        return event;
    }
    static Event FormEvent(EventKind kind, uint16_t formId) {
        Event event = {};
        event.kind = kind;
        event.data.form.formId = formId;
        return event;
    }
};

}  // namespace

TEST_F(EventQueueTest, PostedEventsComeBackWholeAndInOrder) {
    Event first = FormEvent(EvFormLoad, 2000);
    first.penDown = 1;
    first.x = -3;
    first.y = 319;
    PostEvent(first);
    PostEvent(FormEvent(EvFormOpen, 2000));
    PostEventKind(EvFormExit);
    ObjectRecord record = {};
    record.id = 1401;
    QueueControlSelect(&record);

    Event got = Next();
    EXPECT_EQ(got.kind, EvFormLoad);
    EXPECT_EQ(got.penDown, 1);
    EXPECT_EQ(got.x, -3);
    EXPECT_EQ(got.y, 319);
    EXPECT_EQ(got.data.form.formId, 2000);
    got = Next();
    EXPECT_EQ(got.kind, EvFormOpen);
    got = Next();
    EXPECT_EQ(got.kind, EvFormExit);
    EXPECT_EQ(got.data.form.formId, 0);  // PostEventKind carries nothing else
    got = Next();
    EXPECT_EQ(got.kind, EvControlSelect);
    EXPECT_EQ(got.data.control.controlId, 1401);
    EXPECT_EQ(got.data.control.control, &record);
    EXPECT_EQ(Next().kind, EvNone);
}

TEST_F(EventQueueTest, RawEventsAreTranslated) {
    struct Case {
        Uint8 type;
        uint32_t kind;
    };
    const Case cases[] = {
        {SDL_KEYDOWN, EvKeyDown},         {SDL_KEYUP, EvIgnored},
        {SDL_MOUSEBUTTONDOWN, EvPenDown}, {SDL_MOUSEBUTTONUP, EvPenUp},
        {SDL_MOUSEMOTION, EvIgnored},     {SDL_QUIT, EvAppStop},
        {SDL_ACTIVEEVENT, EvIgnored},
    };
    for (const Case& c : cases) {
        PushRaw(c.type, 12, 34);
        Event event = Next();
        EXPECT_EQ(event.kind, c.kind) << int(c.type);
        if (c.kind == EvKeyDown) {
            EXPECT_EQ(event.data.key.keyCode, SDLK_UP);
            EXPECT_EQ(event.data.key.scanCode, 111);
        }
        if (c.kind == EvPenDown || c.kind == EvPenUp) {
            EXPECT_EQ(event.x, 12);
            EXPECT_EQ(event.y, 34);
        }
    }
}

// Only the left button is the stylus: a right click or a turn of the wheel (buttons 4
// and 5) over a button must not press it, and queues no control entry.
TEST_F(EventQueueTest, OtherMouseButtonsAreNoPen) {
    ActivateForm({{1, 1401, 0, 0, 240, 320, 1, 0}});
    for (Uint8 button : {SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_WHEELUP,
                         SDL_BUTTON_WHEELDOWN}) {
        for (Uint8 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event raw = {};
            raw.type = type;
            raw.button.button = button;
            raw.button.x = 10;
            raw.button.y = 10;
            ASSERT_EQ(SDL_PushEvent(&raw), 0);
            EXPECT_EQ(Next().kind, EvIgnored) << int(button);
        }
    }
    EXPECT_EQ(Next().kind, EvNone);  // no EvControlEnter was queued
}

TEST_F(EventQueueTest, FieldsTheTranslationDoesNotNameKeepTheirValues) {
    Event event = {};
    event.x = 55;
    event.y = 66;
    event.data.key.keyChar = 'q';
    GetEvent(event);  // nothing waiting
    EXPECT_EQ(event.kind, EvNone);
    EXPECT_EQ(event.x, 55);
    EXPECT_EQ(event.data.key.keyChar, 'q');
}

TEST_F(EventQueueTest, EveryFetchPausesTenMilliseconds) {
    uint32_t start = Ticks();
    Next();
    PostEventKind(EvFormExit);
    Next();
    EXPECT_EQ(Ticks() - start, 20u);
}

int pauses = 0;
void CountPause(uint32_t) {
    ++pauses;
}

// On the real clock a fetch that took an event hands it on without its pause, at most
// eight in a row; a fetch that found nothing pauses. Counted by the waits begun, not
// timed.
TEST_F(EventQueueTest, OnTheRealClockOnlyAFetchOfNothingOrOfTheNinthEventInARowPauses) {
    platform::UseVirtualClock(false);
    platform::SetWaitObserver(CountPause);
    pauses = 0;
    for (int i = 0; i < 12; ++i) PostEventKind(EvFormExit);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Next().kind, EvFormExit) << i;
    EXPECT_EQ(pauses, 1);  // the ninth
    EXPECT_EQ(Next().kind, EvNone);
    EXPECT_EQ(pauses, 2);
    platform::SetWaitObserver(nullptr);
}

// The first object under the pen, in table order, decides; the enter event queues
// behind everything already waiting.
TEST_F(EventQueueTest, PenDownEntersTheFirstObjectUnderThePenIfUsable) {
    ActivateForm({
        {1, 1401, 10, 10, 50, 20, 1, 0},    // usable
        {1, 1402, 30, 15, 50, 20, 1, 0},    // overlaps 1401 lower in the table
        {1, 1403, 100, 100, 40, 40, 0, 0},  // unusable, over a usable one
        {1, 1404, 100, 100, 40, 40, 1, 0},
        {7, 0, 0, 0, 0, 0, 0, 0},          // no record, never hit
        {0, 1405, 0, 200, 240, 20, 1, 0},  // a usable field counts too
    });
    struct Case {
        int x, y;
        uint16_t entered;  // 0: none
    };
    const Case cases[] = {
        {10, 10, 1401}, {40, 20, 1401},   {70, 20, 1402}, {59, 29, 1401},
        {60, 15, 1402}, {60, 10, 0},      {120, 120, 0},  {5, 5, 0},
        {0, 210, 1405}, {239, 219, 1405}, {0, 220, 0},
    };
    for (const Case& c : cases) {
        PostEventKind(EvFormEnter);  // waiting before the pen goes down
        PushRaw(SDL_MOUSEBUTTONDOWN, c.x, c.y);
        EXPECT_EQ(Next().kind, EvFormEnter);
        Event down = Next();
        EXPECT_EQ(down.kind, EvPenDown);
        PostEventKind(EvFormExit);  // queued after the pen-down was fetched
        Event after = Next();
        if (c.entered != 0) {
            EXPECT_EQ(after.kind, EvControlEnter) << c.x << "," << c.y;
            EXPECT_EQ(after.data.control.controlId, c.entered) << c.x << "," << c.y;
            EXPECT_EQ(after.data.control.control,
                      GetObjectRecord(GetActiveForm(), GetObjectIndex(GetActiveForm(), c.entered)));
            EXPECT_EQ(after.x, 0);
            after = Next();
        }
        EXPECT_EQ(after.kind, EvFormExit) << c.x << "," << c.y;
        EXPECT_EQ(Next().kind, EvNone);
    }
}

TEST_F(EventQueueTest, PenDownWithoutActiveFormQueuesNothing) {
    PushRaw(SDL_MOUSEBUTTONDOWN, 10, 10);
    EXPECT_EQ(Next().kind, EvPenDown);
    EXPECT_EQ(Next().kind, EvNone);
}

// Once asked to stop, what is queued still comes first; then every fetch of an empty
// queue answers the request again, so a loop that swallowed it cannot run on.
TEST_F(EventQueueTest, AStopRequestOutlastsTheQueue) {
    PostEventKind(EvFormEnter);
    platform::RequestStop();
    Event event = {};
    GetEvent(event);
    EXPECT_EQ(event.kind, EvFormEnter);
    for (int i = 0; i < 3; ++i) {
        GetEvent(event);
        EXPECT_EQ(event.kind, EvAppStop);
    }
    EXPECT_TRUE(StopRequested());
    DiscardQueuedEvents();
    GetEvent(event);
    EXPECT_EQ(event.kind, EvNone);
}

TEST(PointInRect, RightAndBottomEdgesAreOutside) {
    const Rect rect{10, 20, 30, 40};
    struct Case {
        int16_t x, y;
        bool inside;
    };
    const Case cases[] = {
        {10, 20, true}, {39, 59, true},  {40, 20, false}, {10, 60, false},
        {9, 20, false}, {10, 19, false}, {25, 40, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointInRect(c.x, c.y, rect), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(PointInRect(0, 0, Rect{0, 0, 0, 0}));
    EXPECT_FALSE(PointInRect(0, 0, Rect{0, 0, -5, 10}));
    // Sums are made wide: a rectangle reaching past 32767 still holds its points.
    EXPECT_TRUE(PointInRect(32767, 0, Rect{32760, 0, 100, 1}));
}

TEST_F(EventQueueTest, EventPendingMovesTheWaitingEventToTheEnd) {
    EXPECT_FALSE(EventPending());
    PostEvent(FormEvent(EvGotoForm, 1400));
    PostEventKind(EvFormExit);
    EXPECT_TRUE(EventPending());
    EXPECT_EQ(Next().kind, EvFormExit);
    Event moved = Next();
    EXPECT_EQ(moved.kind, EvGotoForm);
    EXPECT_EQ(moved.data.form.formId, 1400);
}

TEST_F(EventQueueTest, FlushEventsEmptiesTheQueueAndFetchesAtLeastOnce) {
    uint32_t start = Ticks();
    FlushEvents();
    EXPECT_EQ(Ticks() - start, 10u);
    for (int i = 0; i < 5; ++i) PostEventKind(EvFormEnter);
    PushRaw(SDL_KEYDOWN);
    FlushEvents();
    EXPECT_EQ(Next().kind, EvNone);
}

TEST_F(EventQueueTest, WaitPenOrKeyPutsTheLastEventBack) {
    PushRaw(SDL_KEYUP);
    PushRaw(SDL_MOUSEBUTTONDOWN, 3, 4);
    PostEventKind(EvFormEnter);
    WaitPenOrKey(0);
    PostEventKind(EvFormExit);
    EXPECT_EQ(Next().kind, EvFormEnter);
    EXPECT_EQ(Next().kind, EvPenDown);  // put back behind what was queued meanwhile
    EXPECT_EQ(Next().kind, EvFormExit);
    EXPECT_EQ(Next().kind, EvNone);  // the events before it were lost
}

TEST_F(EventQueueTest, WaitPenOrKeyTimeoutPutsBackAPenUp) {
    PushRaw(SDL_MOUSEBUTTONUP, 7, 8);
    uint32_t start = Ticks();
    WaitPenOrKey(10);  // the first fetch takes the whole time
    EXPECT_EQ(Ticks() - start, 10u);
    Event back = Next();
    EXPECT_EQ(back.kind, EvPenUp);
    EXPECT_EQ(back.x, 7);

    start = Ticks();
    WaitPenOrKey(100);
    EXPECT_EQ(Ticks() - start, 100u);
    EXPECT_EQ(Next().kind, EvNone);  // an EvNone is not put back
}

TEST_F(EventQueueTest, WaitPenOrKeyAndDropConsumes) {
    PushRaw(SDL_KEYDOWN);
    WaitPenOrKeyAndDrop(0);
    EXPECT_EQ(Next().kind, EvNone);
    PushRaw(SDL_MOUSEBUTTONUP);
    WaitPenOrKeyAndDrop(10);
    EXPECT_EQ(Next().kind, EvNone);
}

// Closing the window while the program waits for a tap (the results of a game) must
// still end the program: the wait ends and the stop survives the flush after it.
TEST_F(EventQueueTest, AStopRequestEndsWaitsAndSurvivesFlushes) {
    for (bool putBack : {true, false}) {
        PushRaw(SDL_QUIT);
        if (putBack) {
            WaitPenOrKey(0);
        } else {
            WaitPenOrKeyAndDrop(0);
        }
        PushRaw(SDL_MOUSEBUTTONDOWN, 1, 1);
        FlushEvents();
        EXPECT_EQ(Next().kind, EvAppStop);
        EXPECT_FALSE(EventPending()) << "queued once, not twice";
    }
}

// More program events than the queue holds: none is lost, and they come in the order
// they were posted.
TEST_F(EventQueueTest, AFullQueueKeepsEveryPostedEventInOrder) {
    for (int i = 0; i < 300; ++i) {
        Event event = FormEvent(EvGotoForm, static_cast<uint16_t>(i));
        PostEvent(event);
    }
    int delivered = 0;
    for (;;) {
        Event event = Next();
        if (event.kind == EvNone) break;
        ASSERT_EQ(event.data.form.formId, delivered);
        ++delivered;
    }
    EXPECT_EQ(delivered, 300);
}

// A queue filled with keys still takes the program's select: the oldest key makes room.
TEST_F(EventQueueTest, APostedEventPushesOutTheOldestKeyOfAFullQueue) {
    int keys = 0;
    for (SDL_Event raw = {}; keys < 1000; ++keys) {
        raw.type = SDL_KEYDOWN;
        raw.key.keysym.sym = static_cast<SDLKey>(SDLK_a + keys % 26);
        if (SDL_PushEvent(&raw) != 0) break;
    }
    ASSERT_LT(keys, 1000) << "the queue never filled";
    ObjectRecord record = {};
    record.id = 1006;
    QueueControlSelect(&record);
    SDL_Event queued[256];
    const int count = SDL_PeepEvents(queued, 256, SDL_PEEKEVENT, SDL_ALLEVENTS);
    ASSERT_EQ(count, keys);
    EXPECT_EQ(queued[0].key.keysym.sym, SDLK_b);  // the first key went
    EXPECT_EQ(queued[count - 1].type, ProgramEventType);
}

// A press held while keys pour in far beyond what the queue holds (a storm of typing,
// auto-repeat): each read of the pen takes them out, so the release still finds room
// and is seen, and none of the keys comes out after it: the select the release led to
// is the next thing the program acts on.
TEST_F(EventQueueTest, KeysDuringAHeldPressAreDroppedAndTheReleaseGetsThrough) {
    int16_t x = 0, y = 0;
    bool down = false;
    PushRaw(SDL_MOUSEBUTTONDOWN, 50, 60);
    ASSERT_EQ(Next().kind, EvPenDown);
    int pushed = 0;
    for (int i = 0; i < 2000; ++i) {
        SDL_Event raw = {};
        raw.type = i % 2 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
        raw.key.keysym.sym = i % 4 < 2 ? SDLK_RETURN : SDLK_ESCAPE;
        pushed += SDL_PushEvent(&raw) == 0;
        if (i % 50 == 49) {
            Delay(1);
            GetPenState(x, y, down);
            ASSERT_TRUE(down) << "at key " << i;
        }
    }
    EXPECT_EQ(pushed, 2000);
    PushRaw(SDL_MOUSEBUTTONUP, 50, 60);
    Delay(1);
    GetPenState(x, y, down);
    EXPECT_FALSE(down);
    ObjectRecord record = {};
    record.id = 1006;
    QueueControlSelect(&record);
    std::vector<uint32_t> kinds;
    for (Event event = Next(); event.kind != EvNone; event = Next()) kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{EvPenUp, EvControlSelect}));
}

// A key released during a hold (its release dropped with the rest) counts as up: its next
// quick press is a press, not a stale repeat of the old one.
TEST_F(EventQueueTest, AKeyReleasedDuringAHoldPressesAgainAfterIt) {
    int16_t x = 0, y = 0;
    bool down = false;
    PushRaw(SDL_KEYUP);  // whatever earlier tests left held is up
    Next();
    PushRaw(SDL_KEYDOWN);
    ASSERT_EQ(Next().kind, EvKeyDown);
    PushRaw(SDL_MOUSEBUTTONDOWN, 50, 60);
    ASSERT_EQ(Next().kind, EvPenDown);
    PushRaw(SDL_KEYUP);
    Delay(1);
    GetPenState(x, y, down);
    ASSERT_TRUE(down);
    PushRaw(SDL_MOUSEBUTTONUP, 50, 60);
    ASSERT_EQ(Next().kind, EvPenUp);
    PushRaw(SDL_KEYDOWN);
    PushRaw(SDL_KEYUP);
    EXPECT_EQ(Next().kind, EvKeyDown);
}

// A window closed during the hold is kept, once, and ends the hold without a choice; the
// keys around it go.
TEST_F(EventQueueTest, AStopDuringAHeldPressIsKeptOnceAndEndsTheHold) {
    int16_t x = 0, y = 0;
    bool down = false;
    PushRaw(SDL_MOUSEBUTTONDOWN, 50, 60);
    ASSERT_EQ(Next().kind, EvPenDown);
    for (int i = 0; i < 60; ++i) {
        PushRaw(i % 2 == 0 ? SDL_KEYDOWN : SDL_KEYUP);
        if (i == 20 || i == 40) PushRaw(SDL_QUIT);
    }
    Delay(1);
    GetPenState(x, y, down);
    SDL_Event queued[128];
    const int count = SDL_PeepEvents(queued, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(queued[0].type, SDL_QUIT);
    for (int i = 0; i < 3 && down; ++i) {
        Delay(1);
        GetPenState(x, y, down);
    }
    EXPECT_FALSE(down);
    EXPECT_EQ(x, -1);  // it rose off the screen: nothing is chosen
}

// Keys pile up while the program only makes short waits (a die sliding in steps of 2 ms)
// on the real clock: the waits still look at the input, and beyond 80 queued events the
// oldest keys go, so a release or a close arriving next still finds room.
TEST_F(EventQueueTest, ShortWaitsKeepRoomInTheQueue) {
    platform::UseVirtualClock(false);
    for (int i = 0; i < 120; ++i) PushRaw(i % 2 == 0 ? SDL_KEYDOWN : SDL_KEYUP);
    for (int i = 0; i < 5; ++i) Delay(2);
    SDL_Event queued[128];
    EXPECT_LE(SDL_PeepEvents(queued, 128, SDL_PEEKEVENT, SDL_ALLEVENTS), 80);
}

TEST_F(EventQueueTest, PenStateFollowsTheEventsHandedOut) {
    int16_t x = 0, y = 0;
    bool down = true;
    PushRaw(SDL_MOUSEBUTTONDOWN, 50, 60);
    Next();
    GetPenState(x, y, down);
    EXPECT_TRUE(down);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    PushRaw(SDL_MOUSEBUTTONUP, 51, 61);
    Next();
    GetPenState(x, y, down);
    EXPECT_FALSE(down);
    EXPECT_EQ(x, 51);
}
