#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "persist/levels.h"
#include "persist/prefs.h"
#include "persist/settings.h"
#include "persist/stats.h"
#include "platform/files.h"
#include "platform/user_dir.h"
#include "runtime/shell.h"
#include "screen/text.h"

namespace persist {

bool SaveOnExit() {
    // The rolling sound is made afresh during play; a missing file is no error.
    platform::DeleteFileByName(runtime::DataFilePath(runtime::GeneratedSoundFile).c_str());
    // A file that could not be read at the start was left as it was: not saved now either.
    bool saved = true;
    const std::string settings = platform::UserDataPath(SettingsName);
    for (const char* path : {PreferencesPath(), SavedGamePath(), StatisticsPath(),
                             SeatLevelsPath(), settings.c_str()}) {
        if (!platform::FileHeld(path)) continue;
        std::fprintf(stderr, "quillomar: %s not saved: it could not be read, so it is left as it was\n",
                     path);
        saved = false;
    }
    bool written = platform::FileHeld(PreferencesPath()) || SavePreferences();
    int error = written ? 0 : errno;
    if (!platform::FileHeld(SavedGamePath()) && !SaveSavedGame()) {
        if (written) error = errno;
        written = false;
    }
    if (!written) {
        std::fprintf(stderr, "quillomar: could not save the game in %s: %s\n",
                     platform::UserDataDir().c_str(), std::strerror(error));
    }
    saved = saved && written;
    screen::ReleaseBitmapFonts();
    if (runtime::WorkSurface != nullptr) {
        SDL_FreeSurface(runtime::WorkSurface);
        runtime::WorkSurface = nullptr;
    }
    return saved;
}

}  // namespace persist
