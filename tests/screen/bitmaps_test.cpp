// Bitmaps by id: which file serves an id, the animation sheets' releases and trace,
// relative drawing, sizes, and releasing on low memory.
#include "screen/bitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/device_root.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "screen/fixture.h"

namespace {

using screen_test::Rgb;
using screen_test::ScreenPixel;
using screen_test::SheetColour;

// Each test starts on a black screen, so a pixel that is still black was not drawn on. The trace
// file is deleted as well, because steps left by an earlier test would be read as this one's.
class BitmapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_test::ResetState();
        screen_test::FillScreen({0, 0, 0});
        platform::DeleteDeviceRootFile("123.txt");
    }
    // Returns the steps written since the last call, as "frep 3" becomes "3 ", and deletes the
    // file so that the next call starts afresh. With no file the loop does not run and the result
    // is empty. Every line must have at least five characters, or substr throws.
    std::string TraceSteps() {
        std::ifstream in(platform::DeviceRootPath("123.txt"));
        std::string line, steps;
        while (std::getline(in, line)) steps += line.substr(5) + " ";  // "frep N"
        platform::DeleteDeviceRootFile("123.txt");
        return steps;
    }
};

// An id's distance from the first id of its sheet is its frame: 2151 is frame 0 of file 3, so 2211
// is frame 60. Frames are 40 by 20, so one drawn at (30, 40) ends at (69, 59), and x 70 must stay
// black.
TEST_F(BitmapsTest, SheetIdsDrawTheirFrameWhateverTheAbsoluteFlag) {
    struct Case {
        uint16_t id;
        int imageFile;
        int frame;
    };
    const Case cases[] = {{2058, 1, 7}, {2151, 3, 0},  {2211, 3, 60}, {2003, 5, 2},
                          {2150, 9, 4}, {2130, 11, 2}, {2017, 13, 8}, {3100, 19, 16}};
    for (const Case& c : cases) {
        for (bool absolute : {false, true}) {
            // Both flag values draw in the same place, so without clearing, the first picture
            // would let the second check pass.
            screen_test::FillScreen({0, 0, 0});
            int16_t w = 0, h = 0;
            screen::DrawBitmapById(c.id, 30, 40, &w, &h, absolute);
            EXPECT_EQ(ScreenPixel(30, 40), SheetColour(c.imageFile, c.frame)) << c.id;
            EXPECT_EQ(ScreenPixel(69, 59), SheetColour(c.imageFile, c.frame)) << c.id;
            EXPECT_EQ(ScreenPixel(70, 40), (Rgb{0, 0, 0})) << c.id;
            EXPECT_EQ(w, 40);
            EXPECT_EQ(h, 20);
        }
    }
}

// The release hangs on id 2057, frame 6, and not on the highest id: 2058 is frame 7 and leaves the
// sheet loaded. Any id of a sheet answers for the whole sheet, which is why 2051 can be asked
// about before it is drawn.
TEST_F(BitmapsTest, IntroSheetIsReleasedAfterItsLastFrameAndReloaded) {
    screen::DrawBitmapById(2058, 0, 0);
    EXPECT_TRUE(screen::IsSheetLoaded(2058));
    screen::DrawBitmapById(2057, 0, 0);
    EXPECT_EQ(ScreenPixel(0, 0), SheetColour(1, 6));
    EXPECT_FALSE(screen::IsSheetLoaded(2051));
    screen::DrawBitmapById(2051, 0, 0);
    EXPECT_EQ(ScreenPixel(0, 0), SheetColour(1, 0));
    EXPECT_TRUE(screen::IsSheetLoaded(2051));
}

// The steps show the path taken. 1 and 2 appear when the sheet has to be loaded, 5 when the caller
// asks for the size, and 7 and 8 when drawing 2006 releases the sheet. That release is why the
// second draw of 2001 goes through 1 and 2 again.
TEST_F(BitmapsTest, AnimationSheetWritesItsTraceSteps) {
    screen::DrawBitmapById(2001, 0, 0);
    EXPECT_EQ(TraceSteps(), "0 1 2 3 4 6 9 ");
    int16_t w = 0, h = 0;
    screen::DrawBitmapById(2002, 0, 0, &w, &h);
    EXPECT_EQ(TraceSteps(), "0 3 4 5 6 9 ");
    screen::DrawBitmapById(2006, 0, 0);
    EXPECT_EQ(TraceSteps(), "0 3 4 6 7 8 9 ");
    EXPECT_FALSE(screen::IsSheetLoaded(2001));
    screen::DrawBitmapById(2001, 0, 0);
    EXPECT_EQ(TraceSteps(), "0 1 2 3 4 6 9 ");
    screen::DrawBitmapById(2130, 0, 0);  // other sheets are not traced
    EXPECT_EQ(TraceSteps(), "");
}

// The size outputs keep their -1, so a caller must not count on them being set for these pictures.
TEST_F(BitmapsTest, FullScreenPicturesIgnorePositionAndSize) {
    int16_t w = -1, h = -1;
    screen::DrawBitmapById(2122, 50, 60, &w, &h, false);
    EXPECT_EQ(ScreenPixel(0, 0), screen_test::Picture20Colour);
    EXPECT_EQ(ScreenPixel(239, 319), screen_test::Picture20Colour);
    EXPECT_EQ(w, -1);
    screen::DrawBitmapAtOrigin(2018);
    EXPECT_EQ(ScreenPixel(10, 10), screen_test::Picture16Colour);
}

// The active form's corner is added to the position unless the absolute flag is set: (10, 10)
// lands on (10, 210) with the form at (0, 200). The picture is 30 by 20, so drawn absolutely at
// (10, 10) its last pixel is (39, 29).
TEST_F(BitmapsTest, IndexBitmapsAreRelativeToTheActiveFormUnlessAbsolute) {
    const Rgb picture = screen_test::IndexColour(42);
    runtime::SetActiveForm(runtime::InitForm(4100));  // bounds start at (0, 200)
    int16_t w = 0, h = 0;
    screen::DrawBitmapById(4000, 10, 10, &w, &h, false);
    EXPECT_EQ(ScreenPixel(10, 210), picture);
    EXPECT_EQ(ScreenPixel(10, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    screen_test::FillScreen({0, 0, 0});
    screen::DrawBitmapById(4000, 10, 10, nullptr, nullptr, true);
    EXPECT_EQ(ScreenPixel(10, 10), picture);
    EXPECT_EQ(ScreenPixel(39, 29), picture);
    EXPECT_EQ(ScreenPixel(40, 30), (Rgb{0, 0, 0}));

    runtime::ClearActiveForm();  // no form: nothing is added
    screen_test::FillScreen({0, 0, 0});
    screen::DrawBitmapById(4000, 5, 5);
    EXPECT_EQ(ScreenPixel(5, 5), picture);

    int16_t sw = 0, sh = 0;
    EXPECT_EQ(screen::GetBitmapSize(2035, &sw, &sh), 1);
    EXPECT_EQ(sw, 240);
    EXPECT_EQ(sh, 6);
}

// A bad id must leave the screen alone, set both sizes to 0 and report the reason, so that callers
// can go on laying out with an empty picture.
TEST_F(BitmapsTest, UnusableIdsDrawNothingAndSayOnce) {
    struct Case {
        uint16_t id;
        const char* says;
    };
    const Case cases[] = {
        {4444, "not in the bitmap index"},
        {5000, "unusable file name"},         // "7": below 27
        {5001, "unusable file name"},         // "200": beyond the cache
        {5002, "unusable file name"},         // "../27": a path, not a data file
        {5003, "Couldn't load"},              // named, but the file is missing
        {3125, "missing from data file 18"},  // the table ends before this id
    };
    for (const Case& c : cases) {
        screen_test::FillScreen({0, 0, 0});
        // Starting from 7 proves that the failed draw itself wrote the zeros.
        int16_t w = 7, h = 7;
        testing::internal::CaptureStderr();
        screen::DrawBitmapById(c.id, 0, 0, &w, &h, true);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.says), std::string::npos) << c.id << ": " << err;
        // Line ends are counted to catch a repeated message; the one for 5003 is expected without
        // a line end.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.id == 5003 ? 0 : 1) << c.id;
        EXPECT_EQ(ScreenPixel(0, 0), (Rgb{0, 0, 0})) << c.id;
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    // The table's last frame present still draws.
    screen::DrawBitmapById(3123, 0, 0);
    // 3100 is frame 16 of this sheet, so 3123 is frame 39.
    EXPECT_EQ(ScreenPixel(0, 0), SheetColour(19, 39));
}

TEST_F(BitmapsTest, AScreenOpeningKeepsOnlyItsOwnSheetAndBackground) {
    // 2058 and 2002 are drawn rather than 2057 and 2006, whose drawing releases their own sheets;
    // the pictures must still be in memory when the call below chooses between them.
    for (uint16_t id : {2151, 2128, 2058, 2002, 2018, 2122}) screen::DrawBitmapById(id, 0, 0);
    const uint64_t before = screen::LoadedImageBytes();
    screen::KeepOnlyPicturesOf(2128, 2018);  // the main menu's faces and background
    for (uint16_t id : {2128, 2018}) EXPECT_TRUE(screen::IsSheetLoaded(id)) << id;
    for (uint16_t id : {2151, 2058, 2122}) EXPECT_FALSE(screen::IsSheetLoaded(id)) << id;
    // The intro's traced sheet goes by its own rule only.
    EXPECT_TRUE(screen::IsSheetLoaded(2002));
    EXPECT_LT(screen::LoadedImageBytes(), before);
    // What went is loaded again when drawn.
    screen::DrawBitmapById(2151, 0, 0);
    EXPECT_EQ(ScreenPixel(0, 0), SheetColour(3, 0));
}

// Stands in for the memory probe with 2^40 bytes free, more than any amount asked for here.
uint64_t plenty() {
    return 1ull << 40;
}
// Reports 1000 bytes however much is released, so a release never finds enough and goes on to the
// end.
uint64_t scarce() {
    return 1000;
}

// The probe reports plenty from the start and a sheet still goes, so one loaded sheet is given up
// before the answer counts. 2146 comes before 3084 in the order of release.
TEST_F(BitmapsTest, ReleaseImageMemoryGoesSheetBySheetThenTheCache) {
    // Only the sheets of 2146.. and 3084.. loaded; memory is plentiful after one release.
    screen::DrawBitmapById(2146, 0, 0);
    screen::DrawBitmapById(3084, 0, 0);
    screen::DrawBitmapById(4000, 0, 0);
    screen::SetMemoryProbe(plenty);
    screen::ReleaseImageMemory();
    EXPECT_FALSE(screen::IsSheetLoaded(2146));
    EXPECT_TRUE(screen::IsSheetLoaded(3084));

    // Scarce memory: every button sheet and the cache go; the animation sheets and the
    // full-screen pictures stay.
    screen::DrawBitmapById(2151, 0, 0);
    // 3084 is still loaded from the first half, so the scarce run has several button sheets to
    // work through, plus the cached 4000.
    screen::DrawBitmapById(2128, 0, 0);
    screen::DrawBitmapById(2058, 0, 0);
    screen::DrawBitmapById(2002, 0, 0);
    screen::DrawBitmapById(2018, 0, 0);
    const uint64_t before = screen::LoadedImageBytes();
    screen::SetMemoryProbe(scarce);
    screen::ReleaseImageMemory();
    for (uint16_t id : {2151, 2146, 2128, 2009, 3084})
        EXPECT_FALSE(screen::IsSheetLoaded(id)) << id;
    for (uint16_t id : {2058, 2002, 2018}) EXPECT_TRUE(screen::IsSheetLoaded(id)) << id;
    EXPECT_LT(screen::LoadedImageBytes(), before);
    const uint64_t kept = screen::LoadedImageBytes();
    screen::DrawBitmapById(4000, 0, 0);  // the cache was emptied: loaded again
    EXPECT_GT(screen::LoadedImageBytes(), kept);

    screen::SetMemoryProbe(plenty);
    // The amount asked for is compared with what the probe reports: 2^40 covers 3500000, while
    // 1000 falls short of 2000000.
    EXPECT_TRUE(screen::HasFreeMemory(3500000));
    screen::SetMemoryProbe(scarce);
    EXPECT_FALSE(screen::HasFreeMemory(2000000));
}

}  // namespace
