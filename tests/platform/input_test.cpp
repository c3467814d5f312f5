// Real input as the program takes it: which key presses reach it.
#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/script.h"
#include "support/sdl_video.h"

namespace {

SDL_Event KeyEvent(Uint8 type, SDLKey sym) {
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event PenEvent(Uint8 type, int x, int y) {
    SDL_Event e = {};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.state = SDL_BUTTON(SDL_BUTTON_LEFT);
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
    }
    return e;
}

// Queues an event as the window would; false when the queue had no room for it.
bool Queue(SDL_Event e) {
    return SDL_PushEvent(&e) == 0;
}

int QueuedCount() {
    SDL_Event events[128];
    return SDL_PeepEvents(events, 128, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

struct Stylus {
    int16_t x = 0;
    int16_t y = 0;
    bool down = false;
    bool operator==(const Stylus&) const = default;
};

Stylus Read() {
    Stylus s;
    platform::GetStylus(s.x, s.y, s.down);
    return s;
}

std::ostream& operator<<(std::ostream& out, const Stylus& s) {
    return out << (s.down ? "down " : "up ") << s.x << " " << s.y;
}

std::vector<Uint8> Taken() {
    std::vector<Uint8> types;
    SDL_Event e;
    while (platform::PollEvent(&e)) types.push_back(e.type);
    return types;
}

}  // namespace

// Repeats the display library made for a key that is already up are dropped; a new
// press of the same key after its release is not, nor a press of another key.
TEST(RealInput, RepeatsOfAReleasedKeyAreDropped) {
    platform::StopScript();
    Taken();  // nothing left from before
    std::vector<SDL_Event> queued = {
        KeyEvent(SDL_KEYDOWN, SDLK_UP), KeyEvent(SDL_KEYDOWN, SDLK_UP),
        KeyEvent(SDL_KEYDOWN, SDLK_UP), KeyEvent(SDL_KEYUP, SDLK_UP),
        KeyEvent(SDL_KEYDOWN, SDLK_UP), KeyEvent(SDL_KEYDOWN, SDLK_DOWN),
        KeyEvent(SDL_KEYUP, SDLK_UP),   KeyEvent(SDL_KEYUP, SDLK_DOWN),
    };
    for (SDL_Event& e : queued) ASSERT_EQ(SDL_PushEvent(&e), 0);
    EXPECT_EQ(Taken(), (std::vector<Uint8>{SDL_KEYDOWN, SDL_KEYUP, SDL_KEYDOWN, SDL_KEYDOWN,
                                           SDL_KEYUP, SDL_KEYUP}));
}

class Pen : public ::testing::Test {
protected:
    void SetUp() override {
        platform::StopScript();
        Taken();
    }
    void TearDown() override {
        Taken();
        platform::ClearStopRequest();
    }
    // A press handed out by the event loop, as when a tracking loop starts.
    void HandOutPress(int x, int y) {
        ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEBUTTONDOWN, x, y)));
        SDL_Event e;
        ASSERT_TRUE(platform::PollEvent(&e));
        ASSERT_EQ(e.type, SDL_MOUSEBUTTONDOWN);
    }
};

// A held press whose moves filled the whole queue before the loop read again: the next
// read shows the release where it happened, and the moves are gone from the queue.
TEST_F(Pen, AReleaseIsSeenAtTheNextReadAfterAFullQueue) {
    HandOutPress(50, 60);
    EXPECT_EQ(Read(), (Stylus{50, 60, true}));
    for (int i = 0; i < 127; ++i) ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEMOTION, i, 100 + i % 7)));
    ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEBUTTONUP, 33, 44)));
    platform::Delay(1);
    EXPECT_EQ(Read(), (Stylus{33, 44, false}));
    EXPECT_EQ(QueuedCount(), 1) << "only the release stays, for the event loop";
    EXPECT_EQ(Taken(), (std::vector<Uint8>{SDL_MOUSEBUTTONUP}));
}

// Moves keep coming in while the program waits or tracks: they never fill the queue, the
// position read is always the latest, and a key and the release behind them arrive.
TEST_F(Pen, MovesNeverFillTheQueue) {
    HandOutPress(10, 10);
    EXPECT_EQ(Read(), (Stylus{10, 10, true}));
    for (int batch = 0; batch < 40; ++batch) {
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEMOTION, batch, i))) << batch << " " << i;
        if (batch % 2 == 0) {
            platform::PumpInput();  // the event loop's own fetch, no read
        } else {
            platform::Delay(1);
            EXPECT_EQ(Read(), (Stylus{int16_t(batch), 49, true})) << batch;
        }
    }
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    ASSERT_TRUE(Queue(key));
    ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEBUTTONUP, 7, 8)));
    platform::Delay(1);
    EXPECT_EQ(Read(), (Stylus{7, 8, false}));
    EXPECT_EQ(Taken(), (std::vector<Uint8>{SDL_KEYDOWN, SDL_MOUSEBUTTONUP}));
}

// A tap whose press, moves and release all came within one event fetch: its handler still
// sees it pressed (every read without a wait between), then released after a wait.
TEST_F(Pen, AQuickTapWithinOneFetchIsShownPressed) {
    ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEBUTTONDOWN, 20, 30)));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEMOTION, 21 + i, 30)));
    ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEBUTTONUP, 25, 31)));
    SDL_Event e;
    ASSERT_TRUE(platform::PollEvent(&e));
    ASSERT_EQ(e.type, SDL_MOUSEBUTTONDOWN);
    for (int control = 0; control < 3; ++control) EXPECT_EQ(Read(), (Stylus{20, 30, true}));
    platform::Delay(1);
    EXPECT_EQ(Read(), (Stylus{25, 31, false}));
    EXPECT_EQ(Taken(), (std::vector<Uint8>{SDL_MOUSEBUTTONUP}));
}

// Two quick taps within one fetch: a read that went past the second press before it was
// handed out does not take it away from its own handler.
TEST_F(Pen, ASecondTapShownEarlyIsShownAgainToItsHandler) {
    HandOutPress(10, 10);
    ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEBUTTONUP, 10, 10)));
    ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEBUTTONDOWN, 90, 90)));
    ASSERT_TRUE(Queue(PenEvent(SDL_MOUSEBUTTONUP, 90, 90)));
    for (Stylus expected : {Stylus{10, 10, true}, Stylus{10, 10, false}, Stylus{90, 90, true},
                            Stylus{90, 90, false}}) {
        EXPECT_EQ(Read(), expected);
        platform::Delay(1);
    }
    SDL_Event e;
    ASSERT_TRUE(platform::PollEvent(&e));  // the first release
    ASSERT_TRUE(platform::PollEvent(&e));  // the second press
    ASSERT_EQ(e.type, SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(Read(), (Stylus{90, 90, true}));
    platform::Delay(1);
    EXPECT_EQ(Read(), (Stylus{90, 90, false}));
}

// A request to stop while the pen is held: the pen leaves the screen, then after a wait
// rises, so a tracking loop ends without choosing; later waits pass at once, the clock
// moved on instead.
TEST_F(Pen, AStopLiftsAHeldPenOffTheScreen) {
    HandOutPress(40, 40);
    EXPECT_EQ(Read(), (Stylus{40, 40, true}));
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_TRUE(Queue(quit));
    EXPECT_EQ(Read(), (Stylus{-1, -1, true}));
    EXPECT_EQ(Read(), (Stylus{-1, -1, true})) << "no wait yet";
    EXPECT_TRUE(platform::StopRequested());
    const uint32_t before = platform::Ticks();
    platform::Delay(3000);
    EXPECT_GE(platform::Ticks() - before, 3000u);
    EXPECT_EQ(Read(), (Stylus{-1, -1, false}));
    EXPECT_EQ(Taken(), (std::vector<Uint8>{SDL_QUIT}));
}
