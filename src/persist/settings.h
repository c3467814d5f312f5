// The desktop settings: how the dice stop, how the computer plays, and which first-game
// guides were shown. Kept in the player's folder in a file of their own ("settings"), so
// the records of "prefs" and "prefsUns" stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace persist {

constexpr const char* SettingsName = "settings";
constexpr size_t SettingsSize = 8;

// The first-game guide's three moments, one bit each.
enum GuideMoment : uint8_t { GuideFirstRoll = 1, GuideFirstKeep = 2, GuideFirstScore = 4 };
constexpr uint8_t GuideAll = GuideFirstRoll | GuideFirstKeep | GuideFirstScore;

struct DesktopSettings {
    bool manualStop = false;      // the dice spin until Stop, as on the handheld
    bool computerAtOnce = false;  // the computer plays without animation
    uint8_t guideShown = 0;       // GuideMoment bits
};

extern DesktopSettings Settings;

// The file's bytes: "QST" 1, then the two switches (0 or 1), the guide bits, a zero.
void EncodeSettings(const DesktopSettings& settings, uint8_t out[SettingsSize]);
// Defaults for a missing file (bytes null); a damaged one also gives the defaults and
// `problem` says why in one line. A value out of range resets only that setting.
void DecodeSettings(const uint8_t* bytes, size_t size, DesktopSettings& out,
                    std::string* problem);

// Reads the player's file. A player who has played before (a "prefs" or "prefsUns"
// in the folder) but has no settings yet is no newcomer: the guide counts as shown.
void LoadSettings();
// Written atomically; false (said on stderr) when it could not be.
bool SaveSettings();

}  // namespace persist
