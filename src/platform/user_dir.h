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

enum class UserDirUse {
    Ready,        // a private folder of this user, and a byte can be written in it
    NotWritable,  // private and ours, but nothing can be written (full, read-only)
    Refused,      // not a folder, another user's, or open to others: never used
};

// Makes the folder when missing (0700, its parents as mkdir -p makes them) and checks
// it: it is used only when it is a directory owned by this user that nobody else may
// enter or read (no group or other permission bits); then a trial byte is written,
// synced and removed, so that a full disk is noticed. The reason (the C library's
// text, or what is wrong with the folder) in `problem` when not Ready.
UserDirUse PrepareUserDataDir(std::string& problem);

// The folder as it is now: a private directory of this user (nothing is made).
bool UserDataDirIsPrivate();

}  // namespace platform
