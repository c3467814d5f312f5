#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "persist/prefs.h"
#include "platform/files.h"
#include "platform/user_dir.h"
#include "runtime/shell.h"
#include "screen/text.h"

namespace persist {

bool SaveOnExit() {
    // The rolling sound is made afresh during play; a missing file is no error.
    platform::DeleteFileByName(runtime::DataFilePath(runtime::GeneratedSoundFile).c_str());
    bool saved = SavePreferences();
    int error = saved ? 0 : errno;
    if (!SaveSavedGame()) {
        if (saved) error = errno;
        saved = false;
    }
    if (!saved) {
        std::fprintf(stderr, "quillomar: could not save the game in %s: %s\n",
                     platform::UserDataDir().c_str(), std::strerror(error));
    }
    screen::ReleaseBitmapFonts();
    if (runtime::WorkSurface != nullptr) {
        SDL_FreeSurface(runtime::WorkSurface);
        runtime::WorkSurface = nullptr;
    }
    return saved;
}

}  // namespace persist
