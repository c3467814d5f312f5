// Whole-program runs: the help button of every screen that has one, the start screen's
// keys, and the names computer seats are given.
#include <gtest/gtest.h>

#include <array>

#include <cstdlib>
#include <string>
#include <vector>

#include "persist/prefs.h"
#include "persist/record_bytes.h"
#include "support/picture.h"
#include "support/program_run.h"

namespace {

// The help button's place: the top right corner, 22 x 22.
const char* TapHelp = "tap 229 11\nwait 800\n";
const char* TapClose = "tap 46 306\nwait 800\n";

TEST(HelpButtonRun, EveryScreenOpensItsOwnTipsAndComesBackUnchanged) {
    struct Screen {
        const char* name;
        const char* reach;  // from the screen before it
        const char* tips;   // the trace line of its tips: help id and data file
    };
    const Screen screens[] = {
        {"1600", "seed 5\nwait 4500\n", "tips 1600 23"},
        {"1400", "tap 120 200\nwait 1500\n", "tips 1400 21"},
        {"1500", "tap 120 138\nwait 1500\n", "tips 1500 71"},
        {"1300", "tap 168 268\nwait 1500\ntap 120 174\nwait 1500\n", "tips 1300 22"},
        {"1200", "tap 68 292\nwait 1500\ntap 120 102\nwait 1500\n", "tips 1200 26"},
    };
    ProgramRun run;
    for (const Screen& s : screens) {
        const std::string name = s.name;
        run.script += std::string(s.reach) + "shot " + name + ".png\n" + TapHelp + "shot " + name +
                      "-tips.png\n" + TapClose + "shot " + name + "-back.png\n";
    }
    run.script += "quit\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;

    std::vector<std::string> expected;
    for (const Screen& s : screens) expected.push_back(s.tips);
    EXPECT_EQ(run.TraceEvents("tips"), expected);
    // Each tips viewer ran over its own screen, which went on running afterwards.
    const std::vector<std::string> forms = run.TraceEvents("form");
    std::vector<std::string> around;
    for (size_t i = 1; i + 1 < forms.size(); ++i) {
        if (forms[i] == "form 5900 enter") around.push_back(forms[i - 1] + ", " + forms[i + 2]);
    }
    ASSERT_EQ(around.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const std::string id = screens[i].name;
        EXPECT_EQ(around[i], "form " + id + " enter, form " + id + " exit");
    }

    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        const std::string name = s.name;
        Picture before, tips, after;
        ASSERT_TRUE(ReadPicture(run.PicturePath(name + ".png"), before));
        ASSERT_TRUE(ReadPicture(run.PicturePath(name + "-tips.png"), tips));
        ASSERT_TRUE(ReadPicture(run.PicturePath(name + "-back.png"), after));
        EXPECT_TRUE(before.rgb == after.rgb) << "the screen comes back pixel for pixel";
        EXPECT_FALSE(before.rgb == tips.rgb);
        // The round gold "?" stands in the corner: gold beside its mark, dark ink in it.
        for (const int x : {222, 236}) {
            const uint32_t gold = before.At(x, 11);
            EXPECT_GT(gold >> 16 & 0xff, 230u) << std::hex << gold;
            EXPECT_GT(gold >> 8 & 0xff, 190u) << std::hex << gold;
            EXPECT_LT(gold & 0xff, 150u) << std::hex << gold;
        }
        EXPECT_LT(before.At(229, 11) >> 16 & 0xff, 90u) << "the mark";
    }
}

// Rows [top, top + h) of the text view (x 10..209) in b equal those of a moved up by shift.
bool MovedUpBy(const Picture& a, const Picture& b, int shift) {
    const int top = 30, h = 260 - shift;
    for (int y = top; y < top + h; ++y)
        for (int x = 10; x < 210; ++x)
            if (b.At(x, y) != a.At(x, y + shift)) return false;
    return true;
}

// How far the text moved up from a to b, 0 when it did not or not by a whole shift.
int TextMoved(const Picture& a, const Picture& b) {
    for (int shift = 1; shift < 200; ++shift)
        if (MovedUpBy(a, b, shift)) return shift;
    return 0;
}

bool SameIn(const Picture& a, const Picture& b, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

TEST(TipsArrowsRun, DrawnAtRestAndEachPressMovesTheTextALine) {
    ProgramRun run;
    // How to play, from the help menu: a text longer than the view.
    run.script =
        "seed 5\nwait 4500\ntap 120 200\nwait 1500\ntap 120 246\nwait 1500\n"
        "tap 120 241\nwait 800\nshot open.png\n"
        "tap 222 306\nwait 300\nshot down1.png\n"
        "tap 222 306\nwait 300\nshot down2.png\n"
        "tap 197 306\nwait 300\nshot up1.png\n"
        "down 222 306\nwait 150\nup\nwait 300\nshot click.png\n"  // a mouse click's length
        "down 222 306\nwait 1000\nup\nwait 300\nshot held.png\nquit\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    Picture open, down1, down2, up1, click, held;
    ASSERT_TRUE(ReadPicture(run.PicturePath("open.png"), open));
    ASSERT_TRUE(ReadPicture(run.PicturePath("down1.png"), down1));
    ASSERT_TRUE(ReadPicture(run.PicturePath("down2.png"), down2));
    ASSERT_TRUE(ReadPicture(run.PicturePath("up1.png"), up1));
    ASSERT_TRUE(ReadPicture(run.PicturePath("click.png"), click));
    ASSERT_TRUE(ReadPicture(run.PicturePath("held.png"), held));

    // Both arrows stand at rest when the viewer opens and after every press: two
    // different pictures with dark ink in them, the same in every shot.
    const int upX = 186, downX = 211, y = 295, size = 22;
    int ink = 0;
    for (int j = y; j < y + size; ++j)
        for (int i = upX; i < downX + size; ++i)
            if ((open.At(i, j) >> 16 & 0xff) < 80) ++ink;
    EXPECT_GT(ink, 20) << "the arrows' marks";
    for (const Picture* p : {&down1, &down2, &up1, &held}) {
        EXPECT_TRUE(SameIn(open, *p, upX, y, size, size));
        EXPECT_TRUE(SameIn(open, *p, downX, y, size, size));
    }
    bool same = true;
    for (int j = 0; j < size && same; ++j)
        for (int i = 0; i < size && same; ++i)
            same = open.At(upX + i, y + j) == open.At(downX + i, y + j);
    EXPECT_FALSE(same) << "up and down differ";

    // A press moves the text one line (a line of the body text is 10 to 20 pixels; the
    // steps share out the text's height in whole pixels, so one may be a pixel shorter).
    const int line = TextMoved(open, down1);
    EXPECT_GE(line, 10);
    EXPECT_LE(line, 20);
    EXPECT_NEAR(TextMoved(down1, down2), line, 1);
    EXPECT_EQ(TextMoved(up1, down2), TextMoved(down1, down2)) << "up goes back a line";
    // A click of 150 ms is one line too; held for a second it goes on, a line a repeat.
    EXPECT_NEAR(TextMoved(up1, click), line, 1) << "a click";
    EXPECT_GT(TextMoved(click, held), 5 * line);
}

TEST(StartScreenRun, AKeyStartsAsATapDoes) {
    for (const char* press : {"key space\n", "key return\n", "key a\n", "tap 60 300\n"}) {
        SCOPED_TRACE(press);
        ProgramRun run;
        run.script = std::string("seed 5\nwait 4500\n") + press + "wait 1000\nquit\n";
        ASSERT_TRUE(run.Start());
        const std::vector<std::string> forms = run.TraceEvents("form");
        ASSERT_GE(forms.size(), 5u);
        EXPECT_EQ(forms[3], "form 1600 exit");
        EXPECT_EQ(forms[4], "form 1400 enter");
    }
}

persist::SavedGame Decode(const std::string& file) {
    persist::SavedGame g;
    persist::DecodeSavedGame(reinterpret_cast<const uint8_t*>(file.data()), file.size(), g);
    return g;
}

// The four seats' names and kinds as the game saved them.
void ExpectSeats(const persist::SavedGame& g, const std::array<const char*, 4>& names,
                 const std::array<int, 4>& computer) {
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_STREQ(g.seats[seat].name, names[size_t(seat)]) << seat;
        EXPECT_EQ(g.seats[seat].computer, computer[size_t(seat)]) << seat;
    }
}

TEST(SetupRun, ComputerSeatsGetNamesAndATypedNameStays) {
    ProgramRun run;
    std::string s = "seed 5\nwait 4500\ntap 120 200\nwait 1500\ntap 120 102\nwait 1500\n";
    s += "tap 200 65\nwait 800\ntap 200 65\nwait 800\n";  // four seats
    s += "tap 109 100\nwait 200\ntype Ann\nwait 300\n";   // seat 1: a typed name
    // Seat 1, 2 and 4 to the computer, seat 4 back to a person and to the computer again.
    s += "tap 200 100\nwait 300\ntap 200 129\nwait 300\n";
    s += "tap 200 187\nwait 300\ntap 200 187\nwait 300\ntap 200 187\nwait 300\n";
    s += "shot names.png\n";
    // Seat 3 is a person without a name: Start asks for one.
    s += "tap 174 217\nwait 800\ntap 120 309\nwait 500\n";
    s += "tap 100 158\nwait 200\ntype Bo\nwait 300\ntap 174 217\nwait 1500\nquit\n";
    run.script = s;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("alert"), std::vector<std::string>{"alert 1100"});
    const std::vector<std::string> forms = run.TraceEvents("form");
    EXPECT_EQ(forms.back(), "form 1000 exit") << "the game began";

    ExpectSeats(Decode(run.File("prefsUns")), {"Ann", "Robo 2", "Bo", "Robo 4"}, {1, 1, 0, 1});
}

// A computer seat's own name gives way to typing: the first letter typed into its box
// replaces "Robo 2" instead of being added to it.
TEST(SetupRun, TypingReplacesAComputerSeatsOwnName) {
    ProgramRun run;
    std::string s = "seed 5\nwait 4500\ntap 120 200\nwait 1500\ntap 120 102\nwait 1500\n";
    s += "tap 200 65\nwait 800\ntap 200 65\nwait 800\n";  // four seats
    s += "tap 109 100\nwait 200\ntype Ann\nwait 300\n";
    s += "tap 200 129\nwait 300\n";  // seat 2 to the computer: "Robo 2"
    s += "tap 100 129\nwait 200\ntype Max\nwait 300\n";
    s += "tap 100 158\nwait 200\ntype Bo\nwait 300\n";
    s += "tap 100 187\nwait 200\ntype Cy\nwait 300\n";
    s += "tap 174 217\nwait 1500\nquit\n";
    run.script = s;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("alert"), std::vector<std::string>{});
    ExpectSeats(Decode(run.File("prefsUns")), {"Ann", "Max", "Bo", "Cy"}, {0, 1, 0, 0});
}

}  // namespace
