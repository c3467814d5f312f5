#include <SDL.h>

#include "persist/prefs.h"
#include "platform/files.h"
#include "runtime/shell.h"
#include "screen/text.h"

namespace persist {

namespace {
constexpr int RollSoundFile = 89;
}

void SaveOnExit() {
    // The rolling sound is made afresh during play; a missing file is no error.
    platform::DeleteFileByName(runtime::DataFilePath(RollSoundFile).c_str());
    SavePreferences();
    SaveSavedGame();
    screen::ReleaseBitmapFonts();
    if (runtime::WorkSurface != nullptr) {
        SDL_FreeSurface(runtime::WorkSurface);
        runtime::WorkSurface = nullptr;
    }
}

}  // namespace persist
