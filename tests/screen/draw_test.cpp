// The drawing layer: update clipping, batch deferral, merged updates, colours, pixels.
#include "screen/draw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/display.h"
#include "screen/fixture.h"
#include "screen/image.h"

namespace {

using screen_test::Rgb;

// The defaulted comparison lets the tests check whole rectangles at once, and the stream operator
// below makes a failed check print their numbers.
struct Request {
    int x, y, w, h;
    bool operator==(const Request&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Request& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
std::vector<Request> requests;
void Observe(int x, int y, int w, int h) {
    requests.push_back({x, y, w, h});
}

class DrawTest : public ::testing::Test {
protected:
    // ResetState removes any observer, so Observe is installed after it and records only what the
    // test itself asks for.
    void SetUp() override {
        screen_test::ResetState();
        requests.clear();
        platform::SetUpdateObserver(Observe);
    }
    void TearDown() override { platform::SetUpdateObserver(nullptr); }
    // The caller owns the surface and has to free it.
    SDL_Surface* Solid(int w, int h, Rgb c) {
        SDL_Surface* s = screen::CreateSurface(w, h);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
        return s;
    }
};

TEST_F(DrawTest, UpdateRegionClipsOnlyAsSpecified) {
    struct Case {
        Request in, out;
    };
    // Moving x does not shorten the width: columns -5 to 14 become 0 to 19, so the request covers
    // more than the visible part. At the right edge 230 + 20 passes 240, and the width is cut to
    // 10.
    const Case cases[] = {
        {{-5, 0, 20, 10}, {0, 0, 20, 10}},       // x moves to 0, width kept
        {{230, 0, 20, 10}, {230, 0, 10, 10}},    // width cut at the right edge
        {{10, -7, 20, 400}, {10, -7, 20, 400}},  // y and height pass unchanged
        {{0, 0, 240, 320}, {0, 0, 240, 320}},
    };
    for (const Case& c : cases) {
        requests.clear();
        screen::UpdateRegion(c.in.x, c.in.y, c.in.w, c.in.h);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], c.out) << "for " << c.in;
    }
}

TEST_F(DrawTest, OffScreenTargetRequestsNothing) {
    SDL_Surface* off = screen::CreateSurface(50, 50);
    SDL_Surface* previous = screen::SetDrawTarget(off);
    SDL_Surface* s = Solid(10, 10, {1, 2, 3});
    screen::BlitAt(s, 0, 0);
    screen::UpdateRegion(0, 0, 10, 10);
    // The screen is made the target again before the off-screen surface is freed, so the drawing
    // layer is not left with a dangling target.
    screen::SetDrawTarget(previous);
    EXPECT_TRUE(requests.empty());
    // The blit itself did happen; only the request to the display is left out.
    EXPECT_EQ(screen_test::PixelAt(off, 5, 5), (Rgb{1, 2, 3}));
    SDL_FreeSurface(s);
    SDL_FreeSurface(off);
}

TEST_F(DrawTest, BlitUpdatesTheClippedRectangle) {
    SDL_Surface* s = Solid(20, 20, {200, 10, 10});
    screen::BlitAt(s, 230, 310);
    ASSERT_EQ(requests.size(), 1u);
    // From (230, 310) only 240 - 230 = 10 columns and 320 - 310 = 10 rows are on the screen, and
    // the request is cut to match.
    EXPECT_EQ(requests[0], (Request{230, 310, 10, 10}));
    requests.clear();
    screen::BlitAt(s, 300, 10);  // wholly outside: nothing drawn, nothing asked
    EXPECT_TRUE(requests.empty());
    SDL_FreeSurface(s);
}

TEST_F(DrawTest, BatchDefersUpdatesUntilItsEnd) {
    SDL_Surface* s = Solid(20, 20, {10, 200, 10});
    screen::BeginDrawBatch(SDL_Rect{5, 6, 70, 80});
    screen::BlitAt(s, 10, 10);
    screen::BlitSized(s, 40, 10, 10, 10);
    // Drawn into the surface already, but nothing asked of the display.
    EXPECT_EQ(screen_test::ScreenPixel(12, 12), (Rgb{10, 200, 10}));
    EXPECT_TRUE(requests.empty());
    screen::EndDrawBatch();
    ASSERT_EQ(requests.size(), 1u);
    // The request is the rectangle given at the start, not the area drawn: the two blits cover
    // much less than 70 x 80.
    EXPECT_EQ(requests[0], (Request{5, 6, 70, 80}));

    requests.clear();
    screen::BeginScreenBatch();
    screen::BlitAt(s, 100, 100);
    // The inner start replaces the outer rectangle, and the inner end asks for {1, 2, 3, 4} and
    // switches deferral off. The next blit therefore asks at once. The outer end then asks for the
    // remembered {1, 2, 3, 4} a second time before it updates the whole screen.
    screen::BeginDrawBatch(SDL_Rect{1, 2, 3, 4});  // batches do not nest
    screen::EndDrawBatch();
    screen::BlitAt(s, 0, 0);  // deferral is off again
    screen::EndScreenBatch();
    const std::vector<Request> expected = {
        {1, 2, 3, 4}, {0, 0, 20, 20}, {1, 2, 3, 4}, {0, 0, 240, 320}};
    // UpdateScreen asks for (0, 0, 0, 0), the whole surface.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0], expected[0]);
    EXPECT_EQ(requests[1], expected[1]);
    EXPECT_EQ(requests[2], expected[2]);
    EXPECT_EQ(requests[3], (Request{0, 0, 0, 0}));
    SDL_FreeSurface(s);
}

TEST_F(DrawTest, MergedUpdatesReachTheDisplayAtTheNextPresent) {
    // Whatever is still waiting from earlier drawing is pushed before the counters are cleared, so
    // that it does not count here.
    platform::PresentUpdates();
    platform::ResetDisplayStats();
    // A line of glyph-sized updates becomes one rectangle.
    for (int i = 0; i < 30; ++i) platform::RequestUpdate(10 + i * 6, 50, 6, 12);
    EXPECT_EQ(platform::GetDisplayStats().pushes, 0u);
    platform::PresentUpdates();
    platform::DisplayStats stats = platform::GetDisplayStats();
    EXPECT_EQ(stats.pushes, 1u);
    EXPECT_EQ(stats.rectsPushed, 1u);
    // The 30 pieces touch without gaps: they start at x 10 and cover 30 x 6 = 180 columns of 12
    // rows.
    EXPECT_EQ(stats.pixelsPushed, 180u * 12u);

    // Two far corners stay two rectangles rather than one covering the screen.
    platform::ResetDisplayStats();
    platform::RequestUpdate(0, 0, 10, 10);
    platform::RequestUpdate(230, 310, 10, 10);
    platform::RequestUpdate(-50, 315, 60, 60);  // clipped to (0, 315, 10, 5)
    platform::PresentUpdates();
    stats = platform::GetDisplayStats();
    EXPECT_EQ(stats.rectsPushed, 3u);
    // The first two rectangles are 10 x 10 each, and the clipped third adds 10 x 5 = 50 pixels.
    EXPECT_EQ(stats.pixelsPushed, 100u + 100u + 50u);

    // Without merging every request is pushed at once.
    platform::SetUpdateMerging(false);
    platform::ResetDisplayStats();
    for (int i = 0; i < 5; ++i) platform::RequestUpdate(i * 6, 0, 6, 12);
    EXPECT_EQ(platform::GetDisplayStats().pushes, 5u);
    platform::SetUpdateMerging(true);
}

TEST_F(DrawTest, FillColourReadsRedGreenBlueFromBytesOneToThree) {
    const uint8_t bytes[4] = {0, 255, 220, 83};
    // The bytes 0, 255, 220, 83 give 0x53DCFF00, with byte 0 lowest. The last byte is widened to
    // unsigned before the shift because a value of 128 or more would not fit a signed int.
    const screen::PackedColour word =
        bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t(bytes[3]) << 24);
    EXPECT_EQ(word, screen::MakePackedColour(255, 220, 83));
    SDL_Surface* screen = platform::DisplaySurface();
    // The return value is the colour already converted to the pixel format of the screen.
    EXPECT_EQ(screen::SetFillColour(word), SDL_MapRGB(screen->format, 255, 220, 83));
    screen::FillRectangle(SDL_Rect{0, 0, 4, 4});
    EXPECT_EQ(screen_test::ScreenPixel(3, 3), (Rgb{255, 220, 83}));
    EXPECT_TRUE(requests.empty());  // a fill asks for no update
}

TEST_F(DrawTest, ReadPixelAssemblesEachDepth) {
    struct Case {
        int bits;
        std::vector<uint8_t> bytes;
        uint32_t expected;
    };
    const Case cases[] = {
        {8, {0x7A}, 0x7A},
        {16, {0x34, 0x12}, 0x1234},
        {24, {0x11, 0x22, 0x33}, 0x332211},
        {32, {0x11, 0x22, 0x33, 0x44}, 0x44332211},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 3, c.bits, 0, 0, 0, 0);
        ASSERT_NE(s, nullptr);
        // Points at pixel (3, 2), the last one of the 4 x 3 surface. The row offset uses the pitch
        // because SDL may pad its rows.
        uint8_t* p = static_cast<uint8_t*>(s->pixels) + 2 * s->pitch + 3 * (c.bits / 8);
        for (size_t i = 0; i < c.bytes.size(); ++i) p[i] = c.bytes[i];
        // The first byte in memory becomes the lowest: 0x34, 0x12 reads as 0x1234.
        EXPECT_EQ(screen::ReadPixel(s, 3, 2), c.expected) << c.bits << " bits";
        // With a width of 4 the last valid x is 3. The result 0 is also a valid pixel value, so a
        // caller cannot tell the two apart.
        EXPECT_EQ(screen::ReadPixel(s, 4, 2), 0u) << "outside the surface";
        EXPECT_EQ(screen::ReadPixel(s, -1, 0), 0u);
        SDL_FreeSurface(s);
    }
}

TEST_F(DrawTest, SavedRegionComesBackExactlyAndNoSurfaceIsHarmless) {
    screen_test::FillScreen({9, 9, 9});
    SDL_Surface* s = Solid(30, 30, {100, 150, 200});
    screen::BlitAt(s, 50, 50);
    // The saved area covers 40 to 89 both ways. It takes in part of the grey fill and the whole
    // square at 50 to 79, while (95, 95) lies outside and has to stay black after the restore.
    SDL_Surface* saved = screen::SaveRegion(SDL_Rect{40, 40, 50, 50});
    screen_test::FillScreen({0, 0, 0});
    screen::RestoreRegion(saved, 40, 40);  // also releases it
    EXPECT_EQ(screen_test::ScreenPixel(45, 45), (Rgb{9, 9, 9}));
    EXPECT_EQ(screen_test::ScreenPixel(60, 60), (Rgb{100, 150, 200}));
    EXPECT_EQ(screen_test::ScreenPixel(95, 95), (Rgb{0, 0, 0}));

    requests.clear();
    // A null surface, such as a failed load would give, must pass through each of these calls
    // without drawing or asking for an update.
    screen::BlitAt(nullptr, 0, 0);
    screen::BlitSized(nullptr, 0, 0, 5, 5);
    screen::BlitFrame(screen::FrameRect{0, 0, 5, 5}, 0, 0, nullptr);
    screen::CopyFromTarget(nullptr, 0, 0, 5, 5);
    screen::RestoreRegion(nullptr, 0, 0);
    EXPECT_TRUE(requests.empty());
    SDL_FreeSurface(s);
}

}  // namespace

namespace {

TEST(DisplayTest, WindowScaleIsTheLargestWholeFactorThatFits) {
    struct Case {
        int w, h, scale;
    };
    // The screen is 240 x 320, and the smaller of the two whole quotients counts. For 1920 x 1080
    // these are 8 and 3, so the scale is 3; for 1366 x 768 the height gives 768 / 320 = 2.
    const Case cases[] = {
        {1920, 1080, 3}, {3840, 2160, 6}, {1280, 1024, 3}, {1366, 768, 2},
        {800, 600, 1},   {640, 480, 1},   {240, 320, 1},   {2560, 1440, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::WindowScaleFor(c.w, c.h), c.scale) << c.w << " x " << c.h;
    }
}

TEST_F(DrawTest, ScreenShotHoldsTheScreen) {
    screen_test::FillScreen({30, 60, 90});
    SDL_Surface* s = Solid(10, 10, {250, 5, 5});
    screen::BlitAt(s, 230, 0);
    SDL_FreeSurface(s);
    const std::string path = screen_test::Environment::DataDir() + "shot";
    ASSERT_TRUE(platform::SaveScreenShot(path.c_str()));
    // Read back through the image loader: scramble the plain PNG as data files are.
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes;
    // The character is kept as an int so that a byte of 0xFF is not taken for EOF.
    for (int c; (c = fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
    fclose(file);
    screen_test::WriteScrambled(path, bytes);
    SDL_Surface* image = screen::LoadImage(path.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->w, 240);
    EXPECT_EQ(image->h, 320);
    EXPECT_EQ(screen_test::PixelAt(image, 0, 319), (Rgb{30, 60, 90}));
    // The square drawn at (230, 0) ends at (239, 9), so this checks its last pixel, and the one
    // before checks the opposite corner of the picture.
    EXPECT_EQ(screen_test::PixelAt(image, 239, 9), (Rgb{250, 5, 5}));
    SDL_FreeSurface(image);
    // A file that cannot be created must be reported by the return value.
    EXPECT_FALSE(platform::SaveScreenShot("/nonexistent-dir/shot.png"));
}

}  // namespace
