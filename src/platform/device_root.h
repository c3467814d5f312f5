// The device root: a private per-user directory for the signal file, the error log and traces.
//
// $XDG_RUNTIME_DIR/quillomar, else /tmp/quillomar-<uid> (created 0700 and checked
// to be ours and not a link); QUILLOMAR_DEVICE_ROOT overrides.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Full path of a file in the device root ("buf", "exiter", "123.txt"); the root is
// created on first use. Empty when no safe root could be made.
std::string DeviceRootPath(const char* name);

// The root directory itself (no trailing slash), empty when unusable.
std::string DeviceRootDir();

// Opens a file of the device root without following a link at its name. mode is
// a fopen mode ("rb", "wb", "ab", "at", "wt"). Null on failure.
FILE* OpenDeviceRootFile(const char* name, const char* mode);

// Deletes a file of the device root; false when it was not there.
bool DeleteDeviceRootFile(const char* name);

}  // namespace platform
