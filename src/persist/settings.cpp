#include "persist/settings.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/user_dir.h"

namespace persist {

DesktopSettings Settings;

namespace {

constexpr uint8_t Magic[4] = {'Q', 'S', 'T', 1};
constexpr size_t ManualStopAt = 4;
constexpr size_t ComputerAtOnceAt = 5;
constexpr size_t GuideAt = 6;

}  // namespace

void EncodeSettings(const DesktopSettings& settings, uint8_t out[SettingsSize]) {
    std::memcpy(out, Magic, sizeof Magic);
    out[ManualStopAt] = settings.manualStop ? 1 : 0;
    out[ComputerAtOnceAt] = settings.computerAtOnce ? 1 : 0;
    out[GuideAt] = settings.guideShown & GuideAll;
    out[7] = 0;
}

void DecodeSettings(const uint8_t* bytes, size_t size, DesktopSettings& out,
                    std::string* problem) {
    out = DesktopSettings{};
    if (bytes == nullptr) return;
    auto say = [&](const char* what) {
        if (problem && problem->empty()) *problem = what;
    };
    if (size != SettingsSize || std::memcmp(bytes, Magic, sizeof Magic) != 0) {
        say("not a settings file of this version: defaults taken");
        // Whoever has a settings file has played: the guide is not shown again.
        out.guideShown = GuideAll;
        return;
    }
    if (bytes[ManualStopAt] <= 1) {
        out.manualStop = bytes[ManualStopAt] == 1;
    } else {
        say("the dice stop setting is out of range: reset");
    }
    if (bytes[ComputerAtOnceAt] <= 1) {
        out.computerAtOnce = bytes[ComputerAtOnceAt] == 1;
    } else {
        say("the computer's pace setting is out of range: reset");
    }
    if ((bytes[GuideAt] & ~GuideAll) == 0) {
        out.guideShown = bytes[GuideAt];
    } else {
        // Not knowing what was shown, show nothing again.
        out.guideShown = GuideAll;
        say("the guide marks are out of range: taken as shown");
    }
}

void LoadSettings() {
    const std::string path = platform::UserDataPath(SettingsName);
    std::string bytes;
    // One byte more than the record, to see a longer file (as damaged as a short one).
    platform::FileRead read = platform::ReadSavedFile(path.c_str(), bytes, SettingsSize + 1);
    if (read == platform::FileRead::Missing) {
        Settings = DesktopSettings{};
        if (platform::FileExists(platform::UserDataPath("prefs").c_str()) ||
            platform::FileExists(platform::UserDataPath("prefsUns").c_str()))
            Settings.guideShown = GuideAll;
        return;
    }
    std::string problem;
    if (read != platform::FileRead::Read) {
        // Said and held from writes by the reader: the defaults play, the file stays.
        Settings = DesktopSettings{};
        Settings.guideShown = GuideAll;
        return;
    }
    DecodeSettings(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), Settings,
                   &problem);
    if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", path.c_str(), problem.c_str());
}

bool SaveSettings() {
    uint8_t bytes[SettingsSize];
    EncodeSettings(Settings, bytes);
    const std::string path = platform::UserDataPath(SettingsName);
    // A file that could not be read is not saved over; that was said when it was read.
    if (platform::FileHeld(path.c_str())) return false;
    bool ok = platform::WriteFileAtomically(path.c_str(), bytes, sizeof bytes);
    if (!ok) std::fprintf(stderr, "%s: could not be saved\n", path.c_str());
    return ok;
}

}  // namespace persist
