#include "screens/application.h"

#include <cstdio>
#include <string>

#include "audio/volume.h"
#include "game/dice.h"
#include "game/game_table.h"
#include "game/player_setup.h"
#include "persist/levels.h"
#include "persist/prefs.h"
#include "persist/settings.h"
#include "persist/stats.h"
#include "kit/paint.h"
#include "platform/display.h"
#include "platform/files.h"
#include "screen/draw.h"
#include "screen/smooth_text.h"
#include "runtime/shell.h"
#include "screens/hall_of_fame.h"
#include "screens/options.h"
#include "screens/statistics.h"
#include "screens/other_forms.h"
#include "screens/tips.h"

namespace screens {
namespace {

constexpr runtime::FormEntry Forms[] = {
    // 1099 (Hint) has its faces 3270, 3271 in the index; the ids between are never-usable
    // cells, which no button loop draws or tracks.
    {1000, 1006, 1099, 3084, 3271, 2122, game::GameTableHandler},
    {1100, 0, 0, 0, 0, 2007, PictureScreenHandler},
    {1200, 1201, 1212, 2151, 2174, 2018, game::PlayerSetupHandler, game::SetupBackButton,
     game::SetupStartButton},
    {1300, 1302, 1304, 2084, 2089, 2018, HallOfFameHandler, 1302},
    {1400, 1401, 1407, 2128, 2141, 2018, MainMenuHandler},
    {1500, 1513, 1514, 2146, 2149, 2018, OptionsHandler, 1514},
    {1600, 0, 0, 0, 0, 2028, StartScreenHandler},
    {1700, 0, 0, 0, 0, 2029, IntroHandler},
    {1900, 1902, 1904, 2091, 2096, 2018, StatisticsHandler, 1902},
    {1800, 1801, 1803, 2009, 2014, 2018, HelpMenuHandler, 1801},
};

// What a copy brought back by another start of the game says at the top of its screen.
void PrepareBroughtBackNotice() {
    const char* text = "Quillomar was already open: here it is.";
    const int width = screen::SmoothTextWidth(text) + 16;
    SDL_Surface* picture = screen::CreateSurface(width, 20);
    if (picture == nullptr || width <= 16) return;
    kit::paint::Fill(picture, 0, 0, width, 20, kit::Colour{255, 248, 226, 255});
    kit::paint::Frame(picture, 0, 0, width, 20, kit::Colour{110, 62, 30, 255});
    kit::paint::Frame(picture, 1, 1, width - 2, 18, kit::Colour{201, 156, 38, 255});
    SDL_Surface* kept = screen::SetDrawTarget(picture);
    screen::DrawSmoothText(text, 8, 3);
    screen::SetDrawTarget(kept);
    platform::SetBroughtBackNotice(picture);
}

void Load() {
    game::LoadDice(game::FirstDieObject, game::LastDieObject, game::FirstDieBitmap,
                   game::LastDieBitmap, game::DieFaceFrames,
                   static_cast<uint32_t>(runtime::FrameTime));
    // Only a copy holding the instance lock knows that no other copy is saving.
    if (runtime::HoldsInstanceLock()) {
        persist::RemoveUnfinishedSaves();
        platform::RemoveUnfinishedWrites(persist::StatisticsPath());
        std::string sound = runtime::DataFilePath(runtime::GeneratedSoundFile);
        platform::RemoveUnfinishedWrites(sound.c_str());
        // Earlier versions wrote the rolling sound through this one fixed name.
        std::string old = sound + ".new";
        if (platform::IsRegularFile(old.c_str()) && platform::DeleteFileByName(old.c_str()))
            std::fprintf(stderr, "removed %s, left by a save that was interrupted\n", old.c_str());
        platform::RemoveUnfinishedWrites(persist::SeatLevelsPath());
    }
    // Before the installed files are taken over: a new player's folder is still empty.
    persist::LoadSettings();
    persist::AdoptInstalledFiles();
    persist::LoadPreferences();
    persist::LoadSavedGame();
    persist::LoadSeatLevels();  // after the seats: a level holds only for its own seat
    persist::LoadStatistics();
    // The preferences are range-checked when read; a speed of 0 can only come from
    // memory gone wrong, and would divide by zero.
    int speed =
        persist::Prefs.GameSpeed != 0 ? persist::Prefs.GameSpeed : persist::DefaultGameSpeed;
    game::SetFrameDelay(static_cast<uint32_t>((2 * runtime::FrameTime) / speed));
    PrepareBroughtBackNotice();
}

// The orderly end writes the statistics too (the faces of a game not yet finished).
bool SaveOnExit() {
    bool ok = persist::SaveOnExit();
    ok = persist::SaveSeatLevels() && ok;
    return persist::SaveStatistics() && ok;
}

void SoundsReady() {
    audio::ApplyVolumeLevel(persist::Prefs.VolumeLevel);
}

}  // namespace

const runtime::Application& GameApplication() {
    static const runtime::Application application = {
        .forms = Forms,
        .load = Load,
        .soundsReady = SoundsReady,
        .saveOnExit = SaveOnExit,
        .showTips = ShowTipsSkinned,
    };
    return application;
}

}  // namespace screens
