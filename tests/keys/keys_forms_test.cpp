// Keyboard play on the forms, whole program: the focus ring's order on each form, Escape,
// Return and Space, F1, and the screens that any key ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keys/ring.h"
#include "persist/prefs.h"
#include "support/program_run.h"

namespace {

// Reaches the main menu by keys only: the intro, then a key on the start screen.
const char* ToMenu = "seed 5\nwait 4000\nkey space\nwait 600\n";

// A script that shows the ring after each key of `keys` (one per line) with a shot.
std::string ShotsAfter(const std::vector<std::string>& keys, const std::string& prefix) {
    std::string script;
    for (size_t i = 0; i < keys.size(); ++i) {
        script += "key " + keys[i] + "\nwait 300\nshot " + prefix + std::to_string(i) + ".png\n";
    }
    return script;
}

// A case's name as a test name: spaces become underscores.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
}

std::string LastEntered(const ProgramRun& run) {
    std::string entered;
    for (const std::string& line : run.TraceEvents("form"))
        if (line.ends_with(" enter")) entered = line;
    return entered;
}

std::vector<ring_test::Box> RingsOf(const ProgramRun& run, const std::string& prefix, size_t n) {
    std::vector<ring_test::Box> rings;
    for (size_t i = 0; i < n; ++i) {
        rings.push_back(ring_test::FindRing(run.PicturePath(prefix + std::to_string(i) + ".png")));
    }
    return rings;
}

struct OrderCase {
    const char* name;
    std::string toForm;             // keys from the main menu to the form
    std::vector<std::string> keys;  // each followed by a shot
    std::vector<ring_test::Box> rings;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

class FocusOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(FocusOrder, RingStepsOverTheUsableButtonsInReadingOrder) {
    const OrderCase& c = GetParam();
    ProgramRun run;
    run.script = std::string(ToMenu) + c.toForm + "wait 1000\nshot before.png\n" +
                 ShotsAfter(c.keys, "ring") + "tap 1 1\nwait 300\nshot tapped.png\n";
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    // No ring before a key is used, none after a tap.
    EXPECT_FALSE(ring_test::FindRing(run.PicturePath("before.png")).found);
    EXPECT_FALSE(ring_test::FindRing(run.PicturePath("tapped.png")).found);
    EXPECT_EQ(RingsOf(run, "ring", c.keys.size()), c.rings);
}

using ring_test::Box;
constexpr Box NewGame{45, 88, 150, 30}, Options{45, 124, 150, 30}, Hall{45, 160, 150, 30},
    Gallery{45, 196, 150, 30}, Help{45, 232, 150, 30}, Exit{45, 268, 150, 30};
constexpr Box Fewer{16, 50, 48, 30}, More{176, 50, 48, 30}, Name1{48, 91, 114, 18},
    Toggle1{168, 88, 56, 24}, Name2{48, 120, 114, 18}, Toggle2{168, 117, 56, 24},
    SetupBack{16, 204, 100, 26}, Start{124, 204, 100, 26};
constexpr Box HallBack{12, 278, 68, 28}, Erase{86, 278, 68, 28}, HallStats{160, 278, 68, 28};
constexpr Box Ok{28, 254, 88, 28}, Cancel{124, 254, 88, 28}, Speed{87, 147, 64, 14},
    Volume{87, 193, 64, 14}, AutoStop{30, 82, 180, 16}, AtOnce{30, 102, 180, 16};
constexpr Box HelpBack{45, 270, 150, 30}, Rules{45, 190, 150, 30}, HowTo{45, 228, 150, 30};
// The help button "?" in the top right corner (the ring's top is cut by the screen's edge);
// it comes last in the ring's order.
constexpr Box HelpButton{218, 3, 19, 19};

INSTANTIATE_TEST_SUITE_P(
    Forms, FocusOrder,
    ::testing::Values(
        // The first key shows the ring on the first button; Continue is hidden (no game);
        // from the last button the ring goes on to the help button.
        OrderCase{"menu",
                  "",
                  {"down", "down", "tab", "right", "tab", "tab", "tab", "shift+tab", "up", "left"},
                  {NewGame, Options, Hall, Gallery, Help, Exit, HelpButton, Exit, Help, Gallery}},
        // Typing is in the first name: the ring starts from there; the two seats of the
        // first start are in use, the other rows are not.
        OrderCase{"setup",
                  "key down\nkey return\nwait 1500\n",
                  {"tab", "tab", "tab", "tab", "tab", "tab", "tab", "tab", "shift+tab"},
                  {Toggle1, Name2, Toggle2, SetupBack, Start, HelpButton, Fewer, More, Fewer}},
        OrderCase{"hall of fame",
                  "key down\nkey down\nkey down\nkey return\nwait 1500\n",
                  {"tab", "tab", "tab", "left"},
                  {HallBack, Erase, HallStats, Erase}},
        OrderCase{"options",
                  "key down\nkey down\nkey return\nwait 1500\n",
                  {"down", "down", "down", "down", "down", "down", "up", "shift+tab"},
                  {AutoStop, AtOnce, Speed, Volume, Ok, Cancel, Ok, Volume}},
        OrderCase{"help menu",
                  "key up\nkey up\nkey up\nkey up\nkey return\nwait 1500\n",
                  {"down", "down", "down", "down"},
                  {Rules, HowTo, HelpBack, Rules}}),
    CaseName<OrderCase>);

// Return or Space on the ring presses that button as a tap: the click and the select.
TEST(FormKeys, ReturnAndSpacePressTheButtonWithTheRing) {
    ProgramRun run;
    run.script = std::string(ToMenu) +
                 "key down\nkey down\nwait 200\nkey space\nwait 1500\n"  // Options
                 "key tab\nkey tab\nkey tab\nkey tab\nkey tab\nkey return\nwait 1500\n"  // OK
                 // Back on the menu the ring stands on Options again: three down, Help.
                 "key down\nkey down\nkey down\nkey return\nwait 1500\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.TraceEvents("select"),
              (std::vector<std::string>{"select 1403", "select 1513", "select 1406"}));
    // Each press clicks, as a tap does.
    std::vector<std::string> sounds = run.TraceEvents("sound");
    EXPECT_GE(std::count(sounds.begin(), sounds.end(), "sound 87"), 3);
    EXPECT_EQ(LastEntered(run), "form 1800 enter");
}

struct EscapeCase {
    const char* name;
    std::string toForm;
    std::vector<std::string> selects;
    std::string entered;  // the last form entered
    std::string closed;   // a popup that must have closed, or empty
};

void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << c.name;
}

class EscapeKey : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeKey, TakesTheScreensWayBack) {
    const EscapeCase& c = GetParam();
    ProgramRun run;
    run.script = std::string(ToMenu) + c.toForm + "wait 1500\nkey escape\nwait 1500\n";
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("select"), c.selects);
    std::vector<std::string> forms = run.TraceEvents("form");
    EXPECT_EQ(LastEntered(run), c.entered);
    if (!c.closed.empty()) {
        EXPECT_NE(std::find(forms.begin(), forms.end(), c.closed), forms.end());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EscapeKey,
    ::testing::Values(
        EscapeCase{"menu", "", {}, "form 1400 enter", ""},
        EscapeCase{"setup",
                   "key down\nkey return\n",
                   {"select 1402", "select 1202"},
                   "form 1400 enter",
                   ""},
        EscapeCase{"options",
                   "key down\nkey down\nkey return\n",
                   {"select 1403", "select 1514"},
                   "form 1400 enter",
                   ""},
        EscapeCase{"hall of fame",
                   "key down\nkey down\nkey down\nkey return\n",
                   {"select 1404", "select 1302"},
                   "form 1400 enter",
                   ""},
        EscapeCase{"help menu",
                   "key up\nkey up\nkey up\nkey up\nkey return\n",
                   {"select 1406", "select 1801"},
                   "form 1400 enter",
                   ""},
        // The tips close with Close and leave the help menu running.
        EscapeCase{"tips",
                   "key up\nkey up\nkey up\nkey up\nkey return\nwait 1500\nkey down\nkey down\n"
                   "key return\n",
                   {"select 1406", "select 1803", "select 5904"},
                   "form 5900 enter",
                   "form 5900 exit"},
        // The erase question answers CANCEL: the answer that is not the default.
        EscapeCase{"alert",
                   "key down\nkey down\nkey down\nkey return\nwait 1500\nkey tab\nkey tab\n"
                   "key return\n",
                   {"select 1404", "select 1303", "select 9002"},
                   "form 9000 enter",
                   "form 9000 exit"}),
    CaseName<EscapeCase>);

// On the options Left and Right move the slider that has the ring, Return flips the switch
// that has it; OK keeps what they set.
TEST(FormKeys, OptionsSlidersByKeys) {
    ProgramRun run;
    run.script = std::string(ToMenu) + "key down\nkey down\nkey return\nwait 1500\n" +
                 "key down\nkey return\n"                // the dice stop by hand
                 "key down\nkey down\nkey left\nkey left\n"  // speed two steps down
                 "key down\nkey left\n"               // volume one down
                 "key return\nkey space\n"            // nothing to press on a slider
                 "key down\nwait 300\nshot ok.png\nkey return\nwait 1500\n";
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("select"), (std::vector<std::string>{"select 1403", "select 1513"}));
    EXPECT_EQ(ring_test::FindRing(run.PicturePath("ok.png")), Ok);
    persist::Preferences prefs;
    const std::string bytes = run.File("prefs");
    persist::DecodePreferences(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), prefs);
    // The default speed 8 stands at slider step 7; step 5 is speed 6.
    EXPECT_EQ(prefs.GameSpeed, 6);
    EXPECT_EQ(prefs.VolumeLevel, persist::DefaultVolumeLevel - 1);
    const std::string settings = run.File("settings");
    ASSERT_EQ(settings.size(), 8u);
    EXPECT_EQ(settings[4], 1) << "the dice stopped by hand";
    EXPECT_EQ(settings[5], 0) << "the computer animated";
}

// The alert's ring starts on nothing: Return answers its default, the arrows move the ring.
TEST(FormKeys, AlertAnswersByKeys) {
    ProgramRun run;
    run.script = std::string(ToMenu) +
                 "key down\nkey down\nkey down\nkey return\nwait 1500\n"  // hall of fame
                 "key tab\nkey tab\nkey return\nwait 1000\n"              // Erase: the question
                 "key right\nwait 300\nshot alert0.png\nkey right\nwait 300\nshot alert1.png\n"
                 "key return\nwait 1000\n"                          // CANCEL
                 "key return\nwait 1000\nkey return\nwait 1000\n";  // Erase again; YES
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("select"),
              (std::vector<std::string>{"select 1404", "select 1303", "select 9002", "select 1303",
                                        "select 9001"}));
    const Box yes = ring_test::FindRing(run.PicturePath("alert0.png"));
    const Box cancel = ring_test::FindRing(run.PicturePath("alert1.png"));
    ASSERT_TRUE(yes.found);
    ASSERT_TRUE(cancel.found);
    // YES stands left of CANCEL on the alert's bottom line.
    EXPECT_LT(yes.x, cancel.x);
    EXPECT_EQ(yes.y, cancel.y);
    EXPECT_GT(yes.y, 200);
}

// F1 opens the form's help; the tips keep the game keys for scrolling.
TEST(FormKeys, F1ShowsTheHelpOfTheForm) {
    ProgramRun run;
    run.script = std::string(ToMenu) + "key f1\nwait 1500\nkey down\nkey up\nwait 300\n" +
                 "shot tips.png\nkey escape\nwait 1000\n";
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    std::vector<std::string> forms = run.TraceEvents("form");
    auto tips = std::find(forms.begin(), forms.end(), "form 5900 enter");
    ASSERT_NE(tips, forms.end());
    ASSERT_NE(tips + 1, forms.end());
    EXPECT_EQ(*(tips + 1), "form 5900 exit");
    EXPECT_EQ(*(tips + 2), "form 1400 exit");  // only at the end of the run
    // Up and Down scrolled the text and left the ring where it was: nowhere.
    EXPECT_FALSE(ring_test::FindRing(run.PicturePath("tips.png")).found);
}

TEST(FormKeys, AnyKeyEndsTheStartAndPictureScreens) {
    ProgramRun run;
    run.script =
        "seed 5\nwait 4000\nkey x\nwait 1000\n"                 // start screen
        "key down\nkey down\nkey down\nkey down\nkey return\n"  // Gallery
        "wait 3000\nkey 7\nwait 1000\n";                        // picture screen
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("form"),
              (std::vector<std::string>{"form 1700 enter", "form 1700 exit", "form 1600 enter",
                                        "form 1600 exit", "form 1400 enter", "form 1400 exit",
                                        "form 1100 enter", "form 1100 exit", "form 1400 enter",
                                        "form 1400 exit"}));
}

// Player setup: typing goes to the name field with the ring, Space types there, Return
// on a seat toggle turns it, Return in a name presses Start.
TEST(FormKeys, SetupTypesIntoTheFocusedNameAndStartsOnReturn) {
    ProgramRun run;
    run.script = std::string(ToMenu) +
                 "key down\nkey return\nwait 1500\n"
                 "type Al\nkey space\nkey b\n"                        // first name "Al b"
                 "key tab\nkey tab\ntype Cy\n"                        // second name
                 "key tab\nkey return\nwait 300\n"                    // seat 2: the computer
                 "key shift+tab\nwait 200\nkey return\nwait 2000\n";  // in the name: Start
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("select"),
              (std::vector<std::string>{"select 1402", "select 1208", "select 1201"}));
    EXPECT_EQ(LastEntered(run), "form 1000 enter");
    persist::SavedGame saved;
    const std::string bytes = run.File("prefsUns");
    persist::DecodeSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), saved);
    EXPECT_STREQ(saved.seats[0].name, "Al b");
    EXPECT_STREQ(saved.seats[1].name, "Cy");
    EXPECT_EQ(saved.seats[0].computer, 0);
    EXPECT_EQ(saved.seats[1].computer, 1);
}

}  // namespace
