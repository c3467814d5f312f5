// The registry store: string values under keys, kept in an INI text file of the user.
//
// File form: a line "[\SOFTWARE\Apps\Vantrel Quillomar]" opens a key, "Name=value"
// lines give its values. QUILLOMAR_REGISTRY names another file; otherwise
// $XDG_CONFIG_HOME/quillomar/registry.ini (or ~/.config/...).
#pragma once

#include <string>

namespace platform {

constexpr const char* GameRegistryKey = "\\SOFTWARE\\Apps\\Vantrel Quillomar";

// Path of the store in use.
std::string RegistryStorePath();

// Reads value of key into out. The game's key answers "InstallDir" with the
// built-in data directory when the store has none. Returns false when missing.
bool RegistryReadString(const char* key, const char* value, std::string& out);

// Reads an integer value; false when missing or not a number.
bool RegistryReadInt(const char* key, const char* value, long& out);

// Sets a value, creating the store and key when needed; false when it cannot be written.
bool RegistryWriteString(const char* key, const char* value, const char* data);

}  // namespace platform
