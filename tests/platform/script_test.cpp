/*
 * Runs input scripts given as text and checks what the program would see of them: events from
 * PollEvent, the pen from GetStylus, and the clock. A script turns on the virtual clock, so Delay
 * moves the very time its waits are counted in and the expected times are exact. Several tests let
 * Drain poll for a while and compare the lines that Describe makes. One test records live events
 * first, then feeds the recorded text back in as a script.
 */
#include "platform/script.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "support/program_run.h"
#include "support/sdl_video.h"

using namespace platform;

namespace {

// One input event as the program sees it, with the time it was handed out.
std::string Describe(const SDL_Event& e, uint32_t at) {
    // The time leads the line, so one string such as "50 up 30 40" checks time, kind and place
    // together.
    std::string text = std::to_string(at) + " ";
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            return text + "down " + std::to_string(e.button.x) + " " + std::to_string(e.button.y);
        case SDL_MOUSEBUTTONUP:
            return text + "up " + std::to_string(e.button.x) + " " + std::to_string(e.button.y);
        case SDL_MOUSEMOTION:
            return text + "move " + std::to_string(e.motion.x) + " " + std::to_string(e.motion.y);
        case SDL_KEYDOWN:
            return text + "key " + std::to_string(e.key.keysym.sym) + " " +
                   std::to_string(e.key.keysym.unicode);
        case SDL_KEYUP:
            return text + "release " + std::to_string(e.key.keysym.sym);
        case SDL_QUIT:
            return text + "quit";
        default:
            return text + "other " + std::to_string(e.type);
    }
}

// Polls like the program does: every 10 ms of program time, for `ms`.
std::vector<std::string> Drain(uint32_t ms) {
    std::vector<std::string> seen;
    uint32_t start = Ticks();
    // The end is included: Drain(20) polls at 0, 10 and 20. An event gets the time of the poll
    // that took it, so one that falls due between two polls shows the later time.
    while (Ticks() - start <= ms) {
        SDL_Event e;
        while (PollEvent(&e)) seen.push_back(Describe(e, Ticks() - start));
        Delay(10);
    }
    return seen;
}

class ScriptTest : public ::testing::Test {
protected:
    // Takes leftovers straight from SDL, so events queued by an earlier test do not mix with the
    // script's.
    void SetUp() override {
        SDL_Event e;
        while (SDL_PollEvent(&e) == 1) {
        }
    }
    void TearDown() override { StopScript(); }
};

}  // namespace

TEST_F(ScriptTest, ActionsArriveAtTheirTimes) {
    StartScriptFromText(
        "# comment\n"
        "down 10 20\n"
        "wait 50\n"
        "move 30 40\n"
        "up\n"
        "wait 10\n"
        "tap 5 6\n"
        "key a\n"
        "key return\n"
        "type Hi\n");
    EXPECT_TRUE(IsVirtualClock());
    // The tap pressed at 60 lifts at 90, so it holds the pen for 30 ms. A key line takes no time,
    // while type moves on 30 ms between characters: H at 90, i at 120. H arrives as symbol 104,
    // the lower-case h, with text 72. The bare up reuses the place of the last move, 30 40.
    const std::vector<std::string> expected = {
        "0 down 10 20",   "50 move 30 40",   "50 up 30 40",     "60 down 5 6",   "90 up 5 6",
        "90 key 97 97",   "90 release 97",   "90 key 13 13",    "90 release 13", "90 key 104 72",
        "90 release 104", "120 key 105 105", "120 release 105",
    };
    EXPECT_EQ(Drain(300), expected);
}

TEST_F(ScriptTest, TheStylusFollowsTheScriptWithoutPolling) {
    // Nothing here calls PollEvent, so Delay and GetStylus alone have to carry the script forward;
    // otherwise a loop that only tracks the pen would never see it rise.
    StartScriptFromText("down 10 20\nwait 30\nmove 15 25\nwait 30\nup\n");
    int16_t x = 0, y = 0;
    bool down = false;
    GetStylus(x, y, down);  // a tracking loop reads the stylus, not the events
    EXPECT_TRUE(down);
    EXPECT_EQ(x, 10);
    Delay(30);
    GetStylus(x, y, down);
    EXPECT_TRUE(down);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 25);
    Delay(30);
    GetStylus(x, y, down);
    EXPECT_FALSE(down);
}

// A tap shorter than one fetch: its release is queued before the press is handed out.
// The stylus still shows the press until the reader waits (every read without a wait
// between sees it: each control of a form asks in turn), then the release.
TEST_F(ScriptTest, AQuickTapIsPressedBeforeItIsReleased) {
    StartScriptFromText("down 10 20\nup\n");
    SDL_Event e;
    ASSERT_TRUE(PollEvent(&e));
    ASSERT_EQ(e.type, SDL_MOUSEBUTTONDOWN);
    int16_t x = 0, y = 0;
    bool down = false;
    for (int control = 0; control < 3; ++control) {
        GetStylus(x, y, down);
        EXPECT_TRUE(down);
        EXPECT_EQ(x, 10);
    }
    Delay(2);
    GetStylus(x, y, down);
    EXPECT_FALSE(down);
    GetStylus(x, y, down);
    EXPECT_FALSE(down);
    ASSERT_TRUE(PollEvent(&e));  // the release still arrives as an event
    EXPECT_EQ(e.type, SDL_MOUSEBUTTONUP);
    // Taking the old release event must not bring the press back.
    GetStylus(x, y, down);
    EXPECT_FALSE(down);
}

TEST_F(ScriptTest, RealInputIsDroppedWhileProgramEventsAndQuitPass) {
    // The long wait keeps the script running through the whole drain without any input of its own.
    StartScriptFromText("wait 1000\n");
    SDL_Event mouse = {};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&mouse), 0);
    SDL_Event user = {};
    // Type 30 lies in SDL 1.2's range for events a program defines itself, 24 to 31, so it must
    // pass.
    user.type = 30;
    ASSERT_EQ(SDL_PushEvent(&user), 0);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    std::vector<std::string> seen = Drain(20);
    EXPECT_EQ(seen, (std::vector<std::string>{"0 other 30", "0 quit"}));
}

TEST_F(ScriptTest, AnInMemoryScriptEndsWithoutQuitUnlessItSaysSo) {
    StartScriptFromText("tap 1 1\n");
    // 200 ms outlasts the tap, which ends at 30 ms, so a quit added after the script's last line
    // would show up here.
    for (const std::string& line : Drain(200)) EXPECT_EQ(line.find("quit"), std::string::npos);
    StartScriptFromText("wait 20\nquit\n");
    EXPECT_EQ(Drain(100), (std::vector<std::string>{"20 quit"}));
}

TEST_F(ScriptTest, SeedAndUnknownLines) {
    // After the seed come an unknown command, a negative wait, an unknown key and a tap without
    // its second number. They yield no event, and the seed still stands.
    StartScriptFromText("seed 42\nfly away\nwait -5\nkey notakey\ntap 3\n");
    uint32_t seed = 0;
    EXPECT_TRUE(ScriptSeed(seed));
    EXPECT_EQ(seed, 42u);
    EXPECT_TRUE(Drain(100).empty());
    // Stopping takes the seed away and brings the real clock back.
    StopScript();
    EXPECT_FALSE(ScriptSeed(seed));
    EXPECT_FALSE(IsVirtualClock());
}

// What a session records replays as the same input.
TEST_F(ScriptTest, ARecordingReplays) {
    std::string path =
        std::string(QUILLOMAR_TEST_OUTPUT) + "/recording-" + std::to_string(getpid());
    // The test needs a run with no script named in the environment and stops here if there is one.
    const char* script = std::getenv("QUILLOMAR_SCRIPT");
    ASSERT_EQ(script, nullptr);
    setenv("QUILLOMAR_RECORD", path.c_str(), 1);
    // On the virtual clock the Delay calls below are exact, so the recording can be compared as
    // one whole text.
    UseVirtualClock(true);
    ASSERT_TRUE(StartScriptFromEnvironment());
    // The variable matters only for the start; removing it now keeps it from reaching later tests
    // even if an ASSERT below ends this one.
    unsetenv("QUILLOMAR_RECORD");
    RecordSeed(7);

    // Each event is taken as soon as it is queued, so it falls at the time the last Delay reached.
    // A failed ASSERT in here leaves only the lambda, not the test.
    auto push = [](SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 0);
        SDL_Event got;
        ASSERT_TRUE(PollEvent(&got));
    };
    SDL_Event e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    push(e);
    Delay(40);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON(SDL_BUTTON_LEFT);
    e.motion.x = 110;
    e.motion.y = 205;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 110;
    e.button.y = 205;
    push(e);
    Delay(20);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_x;
    e.key.keysym.unicode = 'x';
    push(e);
    // No release is queued for either key, yet the replay below shows one for each: a key line
    // stands for a press and its release.
    e.key.keysym.sym = SDLK_DOWN;
    e.key.keysym.unicode = 0;
    push(e);
    // Has to come before the file is read back, so that the text is complete.
    FinishRecording();
    UseVirtualClock(false);

    std::string text = ReadFileBytes(path);
    // Move and up happened at the same moment, so no wait stands between them, and the up carries
    // no place because it is the move's.
    EXPECT_EQ(text, "seed 7\ndown 100 200\nwait 40\nmove 110 205\nup\nwait 20\nkey x\nkey down\n");
    StartScriptFromText(text.c_str());
    const std::vector<std::string> expected = {
        "0 down 100 200", "40 move 110 205", "40 up 110 205",  "60 key 120 120",
        "60 release 120", "60 key 274 0",    "60 release 274",
    };
    EXPECT_EQ(Drain(200), expected);
    uint32_t seed = 0;
    EXPECT_TRUE(ScriptSeed(seed));
    EXPECT_EQ(seed, 7u);
}

namespace {

// The named keys beside the characters: their symbols, Shift where named, their text.
TEST_F(ScriptTest, NamedKeysComeWithTheirSymbolsAndShift) {
    StartScriptFromText(
        "key tab\nkey shift+tab\nkey f1\nkey delete\nkey home\nkey end\nkey escape\nkey U\n");
    struct Seen {
        int sym;
        bool shift;
        int unicode;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (int i = 0; i < 10; ++i) {
        SDL_Event e;
        while (PollEvent(&e)) {
            if (e.type == SDL_KEYDOWN) {
                seen.push_back({int(e.key.keysym.sym), (e.key.keysym.mod & KMOD_SHIFT) != 0,
                                int(e.key.keysym.unicode)});
            }
        }
        Delay(10);
    }
    // Tab keeps its text 9 with Shift held, and a capital U comes as the symbol u with Shift and
    // the text U.
    const std::vector<Seen> expected = {
        {SDLK_TAB, false, 9},     {SDLK_TAB, true, 9},     {SDLK_F1, false, 0},
        {SDLK_DELETE, false, 127}, {SDLK_HOME, false, 0},  {SDLK_END, false, 0},
        {SDLK_ESCAPE, false, 27},  {'u', true, 'U'},
    };
    // Stops on a wrong count, since the loop below indexes seen by the expected size.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(seen[i] == expected[i]) << "key " << i << ": sym " << seen[i].sym << " shift "
                                            << seen[i].shift << " text " << seen[i].unicode;
    }
}

}  // namespace
