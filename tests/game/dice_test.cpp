// The landing arithmetic of the dice, the slide's steps and the generated rolling sound.
#include "game/dice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/game_table.h"
#include "game/table_fixture.h"
#include "game/table_timing.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "persist/prefs.h"
#include "runtime/forms.h"
#include "runtime/shell.h"
#include "support/program_run.h"

namespace table_test {
namespace {

using namespace game;

TEST(Dice, FramesToTarget) {
    struct Case {
        int16_t current, target;
        bool forward;
        int16_t frames;
    };
    const Case cases[] = {
        {16, 16, true, 0}, {16, 16, false, 0}, {30, 0, true, 2},  {0, 24, false, 8},
        {4, 12, true, 8},  {12, 4, true, 24},  {12, 4, false, 8}, {4, 12, false, 24},
        {31, 0, true, 1},  {0, 31, false, 1},  {0, 31, true, 31}, {31, 0, false, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FramesToTarget(c.current, c.target, c.forward), c.frames)
            << c.current << " -> " << c.target << (c.forward ? " forward" : " backward");
    }
}

TEST(Dice, StepDelaySlowsTheLastFiveFrames) {
    uint32_t kept = GetFrameDelay();
    SetFrameDelay(33);
    const uint32_t expected[] = {0, 83, 73, 63, 53, 43, 33, 33, 33};
    for (int16_t n = 0; n <= 8; ++n) EXPECT_EQ(StepDelay(n), expected[n]) << n;
    EXPECT_EQ(StepDelay(42), 33u);
    SetFrameDelay(8);
    EXPECT_EQ(StepDelay(5), 18u);
    EXPECT_EQ(StepDelay(1), 58u);
    SetFrameDelay(kept);
}

// One step of a slide: the distance left over the divisor, at least one pixel.
TEST(Dice, SlideMoveIsTheDistanceOverTheDivisor) {
    struct Case {
        int16_t distance, divisor, move;
    };
    const Case cases[] = {
        {14, 6, 2}, {-14, 6, -2}, {14, 1, 14}, {3, 6, 1},  {-3, 6, -1},
        {1, 12, 1}, {0, 6, 0},    {14, 0, 14}, {13, -4, 13}, {9, 2, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlideMove(c.distance, c.divisor), c.move) << c.distance << " / " << c.divisor;
    uint8_t kept = persist::Prefs.GameSpeed;
    const int16_t divisors[9] = {12, 12, 6, 4, 3, 2, 2, 1, 1};  // speeds 0..8
    for (int speed = 0; speed <= 8; ++speed) {
        persist::Prefs.GameSpeed = uint8_t(speed);  // 0: a broken preference divides by 1
        EXPECT_EQ(SlideDivisor(), divisors[speed]) << "speed " << speed;
    }
    persist::Prefs.GameSpeed = kept;
}

class Slide : public Table {};

// SlideDie itself, at each speed and both ways: the die ends in its column with its
// throw flag, in no more steps than the speed's divisor (each step waits a fiftieth of
// a second on the virtual clock), and a die already there takes no time.
TEST_F(Slide, DieEndsInItsColumnWithinTheDivisorsSteps) {
    struct Case {
        int speed;
        uint8_t throwFlag;
        int16_t from;
    };
    const Case cases[] = {{2, 0, 127}, {2, 1, 141}, {3, 0, 127}, {4, 1, 141},
                          {6, 0, 127}, {8, 0, 127}, {8, 1, 141}, {2, 0, 140}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " from " + std::to_string(c.from));
        NewGame({{"Ann", false}}, c.speed);
        runtime::Form* form = runtime::GetActiveForm();
        ASSERT_NE(form, nullptr);
        runtime::Rect bounds = runtime::GetObjectBoundsById(form, FirstDieObject + 2);
        bounds.x = c.from;
        runtime::SetObjectBoundsById(form, FirstDieObject + 2, bounds);
        uint32_t started = runtime::Ticks();
        SlideDie(FirstDieObject + 2, c.throwFlag);
        uint32_t took = runtime::Ticks() - started;
        EXPECT_EQ(runtime::GetObjectBoundsById(form, FirstDieObject + 2).x,
                  c.throwFlag ? ThrowColumnX : KeepColumnX);
        EXPECT_EQ(ThrowFlags[2], c.throwFlag);
        EXPECT_GT(took, 0u);
        EXPECT_LE(took, uint32_t(SlideDivisor()) * (1000 / 50 + 2));
        started = runtime::Ticks();
        SlideDie(FirstDieObject + 2, c.throwFlag);  // already there
        EXPECT_EQ(runtime::Ticks() - started, 0u);
    }
}

class RollSound : public Table {};

TEST_F(RollSound, ClicksFollowTheLanding) {
    uint32_t kept = GetFrameDelay();
    SetFrameDelay(33);
    std::string click(DieClickBytes, '\0');
    for (int i = 0; i < DieClickBytes; ++i) click[i] = static_cast<char>(i * 7 + 1);
    {
        FILE* f = std::fopen(runtime::DataFilePath(DieClickFile).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(click.data(), 1, click.size(), f);
        std::fclose(f);
    }
    auto readSound = [] {
        std::string bytes;
        FILE* f = std::fopen(runtime::DataFilePath(RollSoundNumber).c_str(), "rb");
        if (!f) return bytes;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
        return bytes;
    };

    // 11 steps: clicks for n = 9, 6, 3, 0 at 33, 33, 63 and 0 ms of delay.
    MakeRollSound(11);
    std::string sound = readSound();
    const size_t offsets[] = {33 * 132, 66 * 132, 66 * 132 + 63 * 132, 66 * 132 + 63 * 132};
    ASSERT_EQ(sound.size(), offsets[3] + DieClickBytes);
    EXPECT_EQ(sound.substr(0, offsets[0]), std::string(offsets[0], '\0'));
    for (size_t at : {offsets[0], offsets[1]}) EXPECT_EQ(sound.substr(at, DieClickBytes), click);
    EXPECT_EQ(sound.substr(offsets[3], DieClickBytes), click);

    // The longest landing stays inside the work area.
    MakeRollSound(42);
    EXPECT_LT(readSound().size(), size_t(RollSoundBufferBytes));
    MakeRollSound(0);
    EXPECT_EQ(readSound().size(), size_t(DieClickBytes));
    SetFrameDelay(kept);
}

// Every landing turns a die at least eleven frames (a third of a turn and one) before it
// stands upright on its face. The frames a die turned are read from where it started and
// where it stopped (odd dice turn forward, even ones backward); the rolling sound made
// for the landing must be the one for the longest of them.
TEST_F(RollSound, LandingRunsAtLeastElevenFramesAndEndsUpright) {
    NewGame({{"Ann", false}});
    auto rollSound = [] { return ReadFileBytes(runtime::DataFilePath(RollSoundNumber)); };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int16_t before[5];
        for (int16_t i = 0; i < 5; ++i) {
            StartRolling(i, i);
            for (int spin = 0; spin <= round % 7; ++spin) AdvanceDie(i, true);
            before[i] = GetDieFrame(i);
        }
        StopRolling();
        const std::string made = rollSound();
        int16_t longest = 0;
        for (int16_t i = 0; i < 5; ++i) {
            EXPECT_FALSE(IsDieRolling(i));
            uint8_t v = GetDieValue(i);
            ASSERT_GE(v, 1);
            ASSERT_LE(v, 6);
            EXPECT_EQ(GetDieFrame(i), DieFaceFrames[v - 1]);
            int16_t turned = i % 2 == 1 ? int16_t((GetDieFrame(i) - before[i] + 32) % 32)
                                        : int16_t((before[i] - GetDieFrame(i) + 32) % 32);
            // Fewer than eleven frames of change means a whole turn more.
            if (turned < 11) turned = int16_t(turned + 32);
            longest = std::max(longest, turned);
        }
        MakeRollSound(longest);
        EXPECT_EQ(made, rollSound()) << "the landing was not " << longest << " frames long";
    }
    // SetDieValue stops a spinning die without drawing it.
    StartRolling(2, 2);
    SetDieValue(2, 5);
    EXPECT_FALSE(IsDieRolling(2));
    EXPECT_EQ(GetDieFrame(2), DieFaceFrames[4]);
}

}  // namespace
}  // namespace table_test

namespace table_test {
namespace {

int landingUpdates = 0;

class StopDuringLanding : public Table {};

// A request to stop a few frames into a landing (the window closed): the landing still
// ends upright on the chosen faces, and its remaining waits pass at once, the clock moved
// on instead of sleeping, so that the program can end in order.
TEST_F(StopDuringLanding, TheDiceStillLandUprightAndTheWaitsPassAtOnce) {
    NewGame({{"Ann", false}});
    platform::UseVirtualClock(false);
    for (int16_t i = 0; i < 5; ++i) StartRolling(i, i);
    landingUpdates = 0;
    platform::SetUpdateObserver([](int, int, int, int) {
        if (++landingUpdates == 3) platform::RequestStop();
    });
    const uint32_t leadBefore = platform::Ticks() - SDL_GetTicks();
    StopRolling();
    const uint32_t leadAfter = platform::Ticks() - SDL_GetTicks();
    platform::SetUpdateObserver(nullptr);
    EXPECT_TRUE(platform::StopRequested());
    platform::ClearStopRequest();
    platform::UseVirtualClock(true);
    EXPECT_GT(landingUpdates, 3) << "the landing went on drawing";
    EXPECT_GT(leadAfter, leadBefore + 100) << "its waits were slept";
    for (int16_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(IsDieRolling(i));
        const uint8_t v = GetDieValue(i);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        EXPECT_EQ(GetDieFrame(i), DieFaceFrames[v - 1]);
    }
}

class DiceRanges : public Table {};

TEST_F(DiceRanges, OutOfRangeRequestsChangeNothing) {
    NewGame({{"Ann", false}});
    game::SetDieValue(0, 4);
    std::vector<uint32_t> before = Pixels(0, 0, 240, 320);
    game::SetDieValue(0, 0);
    game::SetDieValue(0, 7);
    game::SetDieValue(5, 3);
    game::SetDieValue(-1, 3);
    EXPECT_EQ(game::GetDieValue(0), 4);
    EXPECT_EQ(game::GetDieValue(9), 1);
    EXPECT_FALSE(game::IsDieRolling(-3));
    game::StartRolling(3, 7);
    game::StartRolling(4, 2);
    for (int16_t i = 0; i < 5; ++i) EXPECT_FALSE(game::IsDieRolling(i));
    game::DrawDieFrame(game::FirstDieObject, 32);
    game::DrawDieFrame(game::FirstDieObject, -1);
    game::DrawDieFrame(game::FirstDieObject + 5, 0);
    game::EraseDieAt(game::FirstDieObject - 1);
    game::DrawDie(5);
    game::EraseDie(-1);
    game::AdvanceDie(5, true);
    EXPECT_EQ(Pixels(0, 0, 240, 320), before);
}

}  // namespace
}  // namespace table_test
