// The desktop settings file: its bytes, and what a missing or damaged one gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persist/settings.h"

namespace persist {
namespace {

// Decodes the eight-byte settings file from good and damaged bytes, and checks that encoding gives
// the bytes that decoding takes. A missing file gives the defaults silently. A file of the wrong
// length or version loses all its settings and is reported, while one value out of range costs
// only that setting. Guides that cannot be read fall back to GuideAll, unlike the 0 of a missing
// file.
TEST(SettingsRecord, EachFileGivesItsSettings) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;  // empty with `missing`: no file at all
        bool missing;
        bool manualStop, atOnce;
        uint8_t guide;
        bool said;  // one line of what was wrong
    };
    // Bytes 4, 5 and 6 hold stop, pace and guide. In "stop out of range" they are 2, 1, 1: the 2
    // is refused and gives false, while the pace and the guide are kept.
    const Case cases[] = {
        {"missing", {}, true, false, false, 0, false},
        {"defaults", {'Q', 'S', 'T', 1, 0, 0, 0, 0}, false, false, false, 0, false},
        {"all set", {'Q', 'S', 'T', 1, 1, 1, 7, 0}, false, true, true, 7, false},
        {"empty", {}, false, false, false, GuideAll, true},
        {"short", {'Q', 'S', 'T', 1, 1, 1, 7}, false, false, false, GuideAll, true},
        {"long", {'Q', 'S', 'T', 1, 1, 1, 7, 0, 0}, false, false, false, GuideAll, true},
        {"other version", {'Q', 'S', 'T', 2, 1, 1, 7, 0}, false, false, false, GuideAll, true},
        {"stop out of range", {'Q', 'S', 'T', 1, 2, 1, 1, 0}, false, false, true, 1, true},
        {"pace out of range", {'Q', 'S', 'T', 1, 1, 9, 1, 0}, false, true, false, 1, true},
        {"guide out of range", {'Q', 'S', 'T', 1, 0, 0, 8, 0}, false, false, false, GuideAll, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopSettings s;
        // A fresh string for each case keeps one case's message from counting for the next.
        std::string problem;
        const uint8_t none = 0;  // an empty file still has an address
        // Null means that there is no file, and data() of an empty vector may be null too. The
        // empty case therefore points at a spare byte, with size 0.
        const uint8_t* bytes = c.missing ? nullptr : c.file.empty() ? &none : c.file.data();
        DecodeSettings(bytes, c.file.size(), s, &problem);
        EXPECT_EQ(s.manualStop, c.manualStop);
        EXPECT_EQ(s.computerAtOnce, c.atOnce);
        EXPECT_EQ(s.guideShown, c.guide);
        // Only the presence of a message is checked, so its wording can change freely.
        EXPECT_EQ(!problem.empty(), c.said) << problem;
    }
}

TEST(SettingsRecord, WrittenAsRead) {
    DesktopSettings s;
    // The pace is left at its default, so the expected byte 5 is 0.
    s.manualStop = true;
    s.guideShown = GuideFirstKeep;
    uint8_t bytes[SettingsSize];
    EncodeSettings(s, bytes);
    const uint8_t expected[SettingsSize] = {'Q', 'S', 'T', 1, 1, 0, GuideFirstKeep, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + SettingsSize),
              std::vector<uint8_t>(expected, expected + SettingsSize));
    DesktopSettings back;
    // This call passes null for the message, as a caller that does not want one would.
    DecodeSettings(bytes, sizeof bytes, back, nullptr);
    EXPECT_TRUE(back.manualStop);
    EXPECT_FALSE(back.computerAtOnce);
    EXPECT_EQ(back.guideShown, GuideFirstKeep);
}

}  // namespace
}  // namespace persist
