// Whole-program run: seven of the widest letters as the names of four computer seats
// finishing a game, in every place a name is drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "persist/prefs.h"
#include "support/picture.h"
#include "support/program_run.h"

namespace {

// Seven "Ж" (0xC6 in the game's code page).
const char WideName[8] = "\xC6\xC6\xC6\xC6\xC6\xC6\xC6";

// Four computer seats, each with only its General open: the computer plays the last
// round by itself, and the results and the hall of fame follow.
std::string LastRound() {
    persist::SavedGame g;
    persist::DefaultSavedGame(g);
    const int16_t scores[15] = {3, 6, 9, 12, 15, 18, 12, 22, 18, 24, 30, 40, 25, 25, -1};
    for (int s = 0; s < 4; ++s) {
        persist::PlayerRecord& p = g.seats[s];
        std::snprintf(p.name, sizeof p.name, "%s", WideName);
        p.computer = 1;
        p.seatState = persist::SeatPlaying;
        for (int c = 0; c < 15; ++c) p.scores[c] = scores[c];
        p.rollsMade = 0;
        p.rollsLeft = 3;
    }
    g.hallOfFame.count = 2;
    for (int i = 0; i < 2; ++i) {
        persist::HallOfFameEntry& e = g.hallOfFame.entries[i];
        std::snprintf(e.name, sizeof e.name, "%s", WideName);
        e.computer = 1;
        e.total = uint16_t(541 - i);
        e.time = {2026, 12, 3, 31, 12, 0, 0, 0};
    }
    g.currentPlayer = 0;
    g.lastFormId = 1000;
    g.gameInProgress = 1;
    g.controls.roll = 1;
    std::string bytes(persist::SavedGameSize, '\0');
    persist::EncodeSavedGame(g, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

// The bitmap font's ink, exact: its glyphs are drawn without smoothing. The hall of fame's
// smooth font is told by its dark brown core (its smoothed edges are paler).
constexpr uint32_t Ink = 0x1E160C;
bool IsInk(uint32_t rgb) {
    if (rgb == Ink) return true;
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r < 110 && g < 100 && b < 90;
}

// Whether any pixel of the font's ink lies in the rectangle.
bool InkIn(const Picture& p, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (IsInk(p.At(i, j))) return true;
    return false;
}

// The rightmost column with ink in the band, or -1.
int LastInk(const Picture& p, int x0, int x1, int y, int h) {
    int last = -1;
    for (int i = x0; i < x1; ++i)
        if (InkIn(p, i, y, 1, h)) last = i;
    return last;
}

TEST(NamesFitRun, SevenWidestLettersEverywhere) {
    ProgramRun run;
    run.userFiles = {{"prefsUns", LastRound()}};
    run.script =
        "seed 5\nwait 4500\ntap 120 200\nwait 1500\ntap 120 67\nwait 1500\nshot panel.png\n"
        "wait 150000\nshot results.png\ntap 120 100\nwait 2000\nshot hall.png\nquit\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.errorOutput, "");
    Picture panel, results, hall;
    ASSERT_TRUE(ReadPicture(run.PicturePath("panel.png"), panel));
    ASSERT_TRUE(ReadPicture(run.PicturePath("results.png"), results));
    ASSERT_TRUE(ReadPicture(run.PicturePath("hall.png"), hall));

    struct Place {
        const char* what;
        const Picture* picture;
        int nameX, y, h;
        int keepClearX, keepClearW;  // the neighbour's columns and a column of space
    };
    std::vector<Place> places;
    for (int s = 0; s < 4; ++s) {
        // The players panel: the name, then the computer mark at x 199, then the total.
        places.push_back({"players panel", &panel, 139, 239 + 15 * s, 13, 196, 14});
        // The results: the name place ends before the right-aligned total.
        places.push_back({"results", &results, 58, 210 + 14 * s, 13, 114, 3});
    }
    for (int r = 0; r < 6; ++r) {
        // The hall of fame: the name, the mark (x 100..109) and the total from x 112;
        // nothing of the font in the mark's columns or the space on either side.
        places.push_back({"hall of fame", &hall, 43, 120 + 26 * r, 12, 99, 13});
    }
    for (const Place& p : places) {
        SCOPED_TRACE(std::string(p.what) + " at y " + std::to_string(p.y));
        const int last = LastInk(*p.picture, p.nameX, p.keepClearX, p.y, p.h);
        EXPECT_GT(last, p.nameX + 40) << "the name is drawn";
        EXPECT_FALSE(InkIn(*p.picture, p.keepClearX, p.y, p.keepClearW, p.h))
            << "the name or its neighbour runs into the space between them";
    }
}

}  // namespace
