// The display lost while the program starts, before it has read the player's files: it
// has nothing of the player's to save, so it must write nothing over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persist/prefs.h"
#include "support/program_run.h"
#include "support/x_server.h"

namespace {

// Files of a player who set things up: none of it what a start from nothing would write.
std::string PlayersPrefs() {
    std::string prefs(persist::PreferencesSize, '\x03');
    prefs[4] = 2;
    prefs[5] = 0;
    prefs[7] = 4;
    return prefs;
}

std::string PlayersGame() {
    persist::SavedGame g;
    persist::DefaultSavedGame(g);
    g.lastFormId = 1300;
    g.hallOfFame.count = 1;
    g.hallOfFame.entries[0].total = 211;
    g.hallOfFame.entries[0].time = {2026, 3, 0, 1, 0, 0, 0, 0};
    std::string bytes(persist::SavedGameSize, '\0');
    persist::EncodeSavedGame(g, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

TEST(DisplayLossAtStart, BeforeTheFilesAreReadNothingIsWritten) {
    if (!XServer::Available()) GTEST_SKIP() << "no Xvfb";
    XServer server;
    ASSERT_TRUE(server.Start());
    ProgramRun run;
    const std::string game = PlayersGame();
    run.userFiles = {{"prefs", PlayersPrefs()}, {"prefsUns", game}};
    run.script = "wait 10000\n";
    run.timeoutSeconds = 60;
    run.environment = {{"SDL_VIDEODRIVER", "x11"},
                       {"DISPLAY", server.display},
                       {"SDL12COMPAT_WINDOW_SCALING", "1"},
                       {"LD_PRELOAD", QUILLOMAR_DISPLAY_LOSS_PROBE},
                       // Lost as the program opens "prefs" to read it.
                       {"QUILLOMAR_PROBE_LOSE_DISPLAY_AT", "prefs"}};
    run.AddAsanOptions("verify_asan_link_order=0");  // the probe is preloaded
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitStatus, 5) << run.errorOutput;
    EXPECT_EQ(run.TraceEvents("display"),
              (std::vector<std::string>{"display lost", "display lost saved"}))
        << "the display must be lost where the probe loses it";
    EXPECT_EQ(run.TraceEvents("form"), std::vector<std::string>{}) << "lost before any form";
    EXPECT_EQ(run.errorOutput,
              "quillomar: the display was lost before the player's files were read; nothing "
              "was written\n");
    EXPECT_EQ(run.File("prefs"), PlayersPrefs());
    EXPECT_EQ(run.File("prefsUns"), game);
}

}  // namespace
