// The player's own folder: the files one player's games leave behind ("prefs",
// "prefsUns", the generated rolling sound), kept apart from the read-only data.
//
// $XDG_DATA_HOME/quillomar, else ~/.local/share/quillomar (made 0700, parents as
// needed); QUILLOMAR_USER_DIR names another folder.
#pragma once

#include <string>

namespace platform {

// The folder, without a trailing slash.
std::string UserDataDir();

// A file of that folder.
std::string UserDataPath(const char* name);

// Makes the folder when missing and checks that a file can be written in it.
// False with the reason (the C library's text) when it cannot be used.
bool PrepareUserDataDir(std::string& problem);

}  // namespace platform
