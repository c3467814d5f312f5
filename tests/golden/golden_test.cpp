// Every screen as the player sees it: each is reached by a scripted run of the real
// program and its picture compared with the one stored in tests/golden/reference/.
//
// A look changed on purpose: regenerate the references with
//     scripts/update-golden.sh
// (it runs this test with QUILLOMAR_GOLDEN_UPDATE=1, which writes each picture the run
// took over its reference instead of comparing), look at the new pictures, and commit
// them with the change. On a failure the test writes the picture taken, the reference
// and a picture of their difference to build/test-output/golden/.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "persist/prefs.h"
#include "support/picture.h"
#include "support/program_run.h"

namespace {

// A pixel counts as different when a colour channel moves by more than this; a picture
// fails when more than MaxDifferentPixels pixels differ.
constexpr int ChannelTolerance = 24;
constexpr int MaxDifferentPixels = 16;

const std::string ToMenu = "seed 7\nwait 4500\ntap 120 200\nwait 1500\n";
const std::string ToHall = ToMenu + "tap 120 174\nwait 1500\n";
const std::string ToSetup = ToMenu + "tap 120 102\nwait 1500\n";
const std::string ToHelpMenu = ToMenu + "tap 120 246\nwait 1500\n";

// A hall of fame of three entries, one of the computer.
std::string SavedHallOfFame() {
    persist::SavedGame g;
    persist::DefaultSavedGame(g);
    const char* names[3] = {"Ann", "Robo 2", "Bo"};
    const uint16_t totals[3] = {312, 287, 190};
    g.hallOfFame.count = 3;
    for (int i = 0; i < 3; ++i) {
        persist::HallOfFameEntry& e = g.hallOfFame.entries[i];
        std::snprintf(e.name, sizeof e.name, "%s", names[i]);
        e.computer = i == 1 ? 1 : 0;
        e.total = totals[i];
        e.time = {2026, 7, 0, uint16_t(4 + i), 12, 0, 0, 0};
    }
    std::string bytes(persist::SavedGameSize, '\0');
    persist::EncodeSavedGame(g, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

struct Screen {
    const char* name;    // the reference is reference/<name>.png
    std::string script;  // reaches the screen; the shot follows
    bool hallOfFame;     // starts with SavedHallOfFame
    bool newPlayer = false;  // without a settings file: the first game's guide shows
};

const Screen Screens[] = {
    {"intro", "seed 7\nwait 2000\n", false},
    {"start", "seed 7\nwait 4500\n", false},
    {"menu", ToMenu, false},
    {"menu-tips", ToMenu + "tap 229 11\nwait 800\n", false},
    {"options", ToMenu + "tap 120 138\nwait 1500\n", false},
    {"hall-of-fame", ToHall, true},
    {"hall-of-fame-alert", ToHall + "tap 120 292\nwait 800\n", true},
    {"statistics", ToHall + "tap 194 292\nwait 1500\n", true},
    {"gallery", ToMenu + "tap 120 210\nwait 6000\n", false},
    {"help-menu", ToHelpMenu, false},
    {"rules", ToHelpMenu + "tap 120 205\nwait 800\n", false},
    {"how-to-play", ToHelpMenu + "tap 120 241\nwait 800\n", false},
    {"setup", ToSetup, false},
    {"setup-alert", ToSetup + "tap 174 217\nwait 800\n", false},
    {"setup-named", ToSetup + "type Ann\nwait 300\ntap 200 129\nwait 500\n", false},
    // Three seats: the computer's toggle stepped on to the expert (seat 2) and the
    // beginner (seat 3).
    {"setup-levels",
     ToSetup + "type Ann\nwait 300\ntap 200 65\nwait 800\ntap 200 129\nwait 500\ntap 200 129\n"
               "wait 500\ntap 200 158\nwait 500\ntap 200 158\nwait 500\ntap 200 158\nwait 500\n",
     false},
    {"table-rolled",
     ToSetup + "type Ann\nwait 300\ntap 40 65\nwait 800\ntap 174 217\nwait 2500\n"
               "tap 215 40\nwait 3000\ntap 149 28\nwait 800\n",
     false},
    // The hint: dice to throw again marked (after the first roll), and a combination to
    // enter outlined (after the second), with the best play's and the choice's totals.
    {"table-hint-keep",
     ToSetup + "type Ann\nwait 300\ntap 40 65\nwait 800\ntap 174 217\nwait 2500\n"
               "tap 215 40\nwait 3000\ntap 215 190\nwait 800\n",
     false},
    {"table-hint-entry",
     ToSetup + "type Ann\nwait 300\ntap 40 65\nwait 800\ntap 174 217\nwait 2500\n"
               "tap 215 40\nwait 3000\ntap 149 28\nwait 800\n"
               "tap 215 40\nwait 3000\nkey h\nwait 500\n",
     false},
    {"table-help", ToSetup + "type Ann\nwait 300\ntap 40 65\nwait 800\ntap 174 217\nwait 2500\n"
                             "tap 172 311\nwait 1000\n",
     false},
    {"table-guide",
     ToSetup + "type Ann\nwait 300\ntap 40 65\nwait 800\ntap 174 217\nwait 2500\n"
               "tap 215 40\nwait 3000\n",
     false, true},
};

std::string SourceReference(const std::string& name) {
    return std::string(QUILLOMAR_SOURCE_DIR) + "/tests/golden/reference/" + name + ".png";
}

std::string FailureOutput(const std::string& name) {
    const std::string dir = std::string(QUILLOMAR_TEST_OUTPUT) + "/golden";
    mkdir(QUILLOMAR_TEST_OUTPUT, 0755);
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

// Differing pixels shown in red over a pale copy of the reference.
Picture Difference(const Picture& actual, const Picture& reference, int& different) {
    Picture diff = reference;
    different = 0;
    for (size_t i = 0; i + 2 < diff.rgb.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(actual.rgb[i + c] - reference.rgb[i + c]));
        if (worst > ChannelTolerance) {
            ++different;
            diff.rgb[i] = 255;
            diff.rgb[i + 1] = 0;
            diff.rgb[i + 2] = 0;
        } else {
            for (int c = 0; c < 3; ++c) diff.rgb[i + c] = uint8_t(192 + reference.rgb[i + c] / 4);
        }
    }
    return diff;
}

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

class Golden : public ::testing::TestWithParam<Screen> {};

TEST_P(Golden, ScreenLooksAsItsReference) {
    const Screen& screen = GetParam();
    ProgramRun run;
    if (screen.hallOfFame) run.userFiles = {{"prefsUns", SavedHallOfFame()}};
    // Dice landing by themselves, the guide seen.
    if (!screen.newPlayer) run.userFiles.push_back({"settings", std::string("QST\x01\0\0\x07\0", 8)});
    run.script = screen.script + "shot screen.png\nquit\n";
    ASSERT_TRUE(run.Start());
    ASSERT_EQ(run.exitStatus, 0) << run.errorOutput;
    Picture actual;
    ASSERT_TRUE(ReadPicture(run.PicturePath("screen.png"), actual));

    const std::string reference = SourceReference(screen.name);
    if (std::getenv("QUILLOMAR_GOLDEN_UPDATE")) {
        ASSERT_TRUE(WritePicture(reference, actual)) << reference;
        std::printf("wrote %s\n", reference.c_str());
        return;
    }
    Picture expected;
    ASSERT_TRUE(ReadPicture(reference, expected))
        << "no reference " << reference << " (scripts/update-golden.sh writes it)";
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    int different = 0;
    const Picture diff = Difference(actual, expected, different);
    if (different > MaxDifferentPixels) {
        const std::string out = FailureOutput(screen.name);
        WritePicture(out + "-actual.png", actual);
        WritePicture(out + "-reference.png", expected);
        WritePicture(out + "-difference.png", diff);
        ADD_FAILURE() << different << " pixels differ from " << reference << "; see " << out
                      << "-{actual,reference,difference}.png";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Golden, ::testing::ValuesIn(Screens), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
