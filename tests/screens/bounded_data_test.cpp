// Damaged data files of a few bytes that ask for huge rectangles: the program runs on in
// about the memory of intact data, since nothing larger than the screen is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/form.h"
#include "runtime/resources.h"
#include "support/program_run.h"

namespace {

constexpr uint16_t Huge = 16000;
constexpr long AllowedGrowthKb = 16 * 1024;

// Reaches the main menu (its buttons are drawn, their backgrounds saved), then the
// rules of the game start and stop the dice.
const char* Script = "seed 7\nwait 4000\ntap 120 200\nwait 1500\nshot menu.png\n";

void Put16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}
uint16_t Get16(const std::string& bytes, size_t at) {
    return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}
uint32_t Get32(const std::string& bytes, size_t at) {
    return uint32_t(Get16(bytes, at)) | (uint32_t(Get16(bytes, at + 2)) << 16);
}

// Every rectangle of a frame table made Huge x Huge.
std::string HugeFrames(std::string table) {
    for (size_t at = 2; at + 8 <= table.size(); at += 8) {
        Put16(table, at + 4, Huge);
        Put16(table, at + 6, Huge);
    }
    return table;
}

// Every control of one form of a "frm.rr" made Huge x Huge; the number changed.
int HugeControls(std::string& forms, uint16_t formId) {
    int changed = 0;
    size_t at = 2;
    for (int f = Get16(forms, 0); f > 0 && at + runtime::FormRecordSize <= forms.size(); --f) {
        bool wanted = Get16(forms, at) == formId;
        int objects = Get16(forms, at + 28);
        at += runtime::FormRecordSize;
        for (; objects > 0 && at + runtime::ObjectEntrySize <= forms.size(); --objects) {
            uint32_t kind = Get32(forms, at);
            at += runtime::ObjectEntrySize;
            if (kind == runtime::ObjectKindControl) {
                if (wanted) {
                    Put16(forms, at + 6, Huge);
                    Put16(forms, at + 8, Huge);
                    ++changed;
                }
                at += runtime::ControlRecordSize;
            } else if (kind == runtime::ObjectKindField) {
                at += runtime::FieldRecordSize;
            }
        }
    }
    return changed;
}

long PeakOfARun(const std::vector<std::pair<std::string, std::string>>& files) {
    ProgramRun run;
    run.script = Script;
    run.installFiles = files;
    EXPECT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_GT(run.peakResidentKb, 0);
    return run.peakResidentKb;
}

TEST(BoundedData, HugeRectanglesTakeNoMoreMemoryThanIntactData) {
    const std::string data = QUILLOMAR_DATA_DIR;
    const std::string dieFrames = ReadFileBytes(data + "/06");
    ASSERT_EQ(dieFrames.size(), 258u);
    std::string forms = ReadFileBytes(data + "/frm.rr");
    ASSERT_GE(HugeControls(forms, 1400), 5);  // the main menu's buttons

    long intact = PeakOfARun({});
    long hugeDice = PeakOfARun({{"06", HugeFrames(dieFrames)}});
    long hugeButtons = PeakOfARun({{"frm.rr", forms}});
    RecordProperty("IntactKb", int(intact));
    RecordProperty("HugeDiceKb", int(hugeDice));
    RecordProperty("HugeButtonsKb", int(hugeButtons));
    EXPECT_LE(hugeDice, intact + AllowedGrowthKb);
    EXPECT_LE(hugeButtons, intact + AllowedGrowthKb);
}

}  // namespace
