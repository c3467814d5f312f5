// Whole-program runs of the screens built on the widget kit: options, tips viewer, names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/picture.h"
#include "support/program_run.h"

namespace {

// From the intro to the main menu.
const char* const ToMenu = "seed 7\nwait 5000\ntap 120 200\nwait 1500\n";

// Keeps a shot of the run beside the other pictures of the kit, to be looked at.
void Keep(const ProgramRun& run, const char* name, const char* as) {
    std::filesystem::copy_file(run.PicturePath(name), std::string(QUILLOMAR_TEST_OUTPUT) + "/" + as,
                               std::filesystem::copy_options::overwrite_existing);
}

Picture Load(const ProgramRun& run, const char* name) {
    Picture p;
    EXPECT_TRUE(ReadPicture(run.PicturePath(name), p)) << name;
    return p;
}

TEST(KitProgram, OptionsShowBothSliders) {
    ProgramRun run;
    run.script = std::string(ToMenu) + "tap 120 139\nwait 1500\nshot options.png\n" +
                 // the pen moves the speed to the slowest and the volume off; OK keeps both
                 "tap 96 154\nwait 200\ntap 90 200\nwait 200\nshot moved.png\n" +
                 "tap 72 268\nwait 1500\ntap 120 139\nwait 1500\nshot kept.png\n" +
                 // moved again, then Cancel: the next visit shows what OK kept
                 "tap 148 154\nwait 200\ntap 148 200\nwait 200\ntap 168 268\nwait 1500\n" +
                 "tap 120 139\nwait 1500\nshot cancelled.png\nquit\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0);
    Keep(run, "options.png", "kit_program_options.png");
    const uint32_t knob = 0xFFDC53;
    // knob faces: speed at position p stands at x = 87 + p * 55 / 7, volume likewise
    Picture first = Load(run, "options.png");
    EXPECT_EQ(first.At(144, 150), knob);  // the default speed 8: position 7
    EXPECT_EQ(first.At(112, 196), knob);  // volume 3
    for (const char* name : {"moved.png", "kept.png", "cancelled.png"}) {
        Picture p = Load(run, name);
        EXPECT_EQ(p.At(96, 150), knob) << name;   // speed 2: position 1
        EXPECT_EQ(p.At(89, 196), knob) << name;   // volume 0
    }
    // written at the orderly end: volume level at offset 4, game speed at offset 7
    std::string prefs = run.File("prefs");
    ASSERT_EQ(prefs.size(), 24u);
    EXPECT_EQ(prefs[4], 0);
    EXPECT_EQ(prefs[5], 0);
    EXPECT_EQ(prefs[7], 2);
}

TEST(KitProgram, TipsViewerScrollsAndRestoresTheScreen) {
    ProgramRun run;
    std::string script = std::string(ToMenu) + "tap 120 247\nwait 1500\nshot help.png\n" +
                         "tap 120 205\nwait 1500\nshot top.png\n";
    for (int i = 0; i < 20; ++i) script += "key down\nwait 50\n";
    script += "wait 300\nshot middle.png\n";
    for (int i = 0; i < 25; ++i) script += "key down\nwait 50\n";
    script += "wait 300\nshot end.png\n";
    script += "tap 46 306\nwait 1000\nshot after.png\n";
    // a second opening starts at the top again
    script += "tap 120 205\nwait 1500\nshot again.png\ntap 46 306\nwait 1000\nquit\n";
    run.script = script;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0);
    Keep(run, "middle.png", "kit_program_tips_middle.png");
    Keep(run, "end.png", "kit_program_tips_end.png");
    Picture help = Load(run, "help.png");
    Picture top = Load(run, "top.png");
    Picture middle = Load(run, "middle.png");
    Picture end = Load(run, "end.png");
    Picture after = Load(run, "after.png");
    Picture again = Load(run, "again.png");
    EXPECT_NE(top.rgb, help.rgb);
    EXPECT_NE(middle.rgb, top.rgb);
    EXPECT_NE(end.rgb, middle.rgb);
    EXPECT_EQ(again.rgb, top.rgb);
    EXPECT_EQ(after.rgb, help.rgb);  // pixel for pixel
    // the view is white and opaque
    EXPECT_EQ(top.At(12, 288), 0xFFFFFFu);
}

TEST(KitProgram, NameBoxTakesCyrillic) {
    ProgramRun run;
    std::string script = std::string(ToMenu) + "tap 120 103\nwait 1500\ntap 150 100\nwait 300\n";
    for (int i = 0; i < 8; ++i) script += "key backspace\nwait 40\n";
    script += "type Борис\nwait 800\nshot name.png\n";
    run.script = script + "quit\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0);
    Keep(run, "name.png", "kit_program_cyrillic_name.png");
    Picture p = Load(run, "name.png");
    // dark glyph pixels inside the first name box
    int ink = 0;
    for (int y = 92; y < 107; ++y) {
        for (int x = 50; x < 100; ++x) {
            uint32_t c = p.At(x, y);
            if (((c >> 16) & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100) ++ink;
        }
    }
    EXPECT_GT(ink, 40);
}

}  // namespace
