/*
 * Checks how the bytes of "frm.rr" and "bmps" become tables, and how LoadResources fills the
 * global ones from DataDir. Most tests build a file in memory, parse it into a local table,
 * compare the result with the layout and release the table. Several shorten or damage the bytes
 * first, to show that counts in the file never outrank the data present. The last tests read the
 * built data directory and are skipped when the file they need cannot be read.
 */
#include "runtime/resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/files.h"
#include "runtime/frm_bytes.h"
#include "runtime/shell.h"

using namespace runtime;
using namespace testdata;

namespace {

// Ties the release to scope, so the table is also freed when a failed ASSERT leaves the test
// early.
struct ParsedForms {
    FormTable table = {};
    explicit ParsedForms(const std::string& bytes) {
        ParseFormFile(Bytes(bytes), bytes.size(), table);
    }
    ~ParsedForms() { ReleaseFormTable(table); }
};

// Covers a control, a field, an object without a record, a control after it, and a form with no
// objects. The file made from it has 2 + 40 + 44 + 60 + 12 + 44 + 40 = 242 bytes.
const std::vector<FormLayout> SampleForms = {
    {1400,
     0,
     0,
     240,
     320,
     {{1, 1401, 10, 20, 100, 30, 0x09, 7},
      {0, 1402, -5, 40, 80, 12, 0x01, 0},
      {7, 0, 0, 0, 0, 0, 0, 0},
      {1, 1403, 200, 300, 40, 20, 0x00, 2}},
     1401,
     5902,
     0x0004},
    {2000, 0, 0, 240, 320, {}},
};

}  // namespace

TEST(FormFile, EveryFieldComesFromItsOffset) {
    // The junk makes the ignored words non-zero; with zeros there, the null checks below would
    // pass even if the reader copied them.
    ParsedForms parsed(FormFile(SampleForms, /*junk=*/true));
    const FormTable& t = parsed.table;
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.capacity, 2 + SpareFormSlots);

    const Form& menu = t.forms[0];
    EXPECT_EQ(menu.id, 1400);
    EXPECT_EQ(menu.attributes, 0x0004);  // stored as in the file
    EXPECT_EQ(menu.width, 240);
    EXPECT_EQ(menu.height, 320);
    EXPECT_EQ(menu.defaultResult, 1401);
    EXPECT_EQ(menu.helpId, 5902);
    EXPECT_EQ(menu.handler, nullptr);  // the file's handler word has no effect
    EXPECT_EQ(menu.title, nullptr);
    ASSERT_EQ(menu.objectCount, 4);
    EXPECT_EQ(menu.objectCapacity, 4 + SpareObjectSlots);

    const ObjectRecord* control = menu.objects[0].record;
    EXPECT_EQ(menu.objects[0].kind, ObjectKindControl);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->id, 1401);
    EXPECT_EQ(control->x, 10);
    EXPECT_EQ(control->y, 20);
    EXPECT_EQ(control->width, 100);
    EXPECT_EQ(control->height, 30);
    EXPECT_EQ(control->attributes, 0x09);
    EXPECT_EQ(control->controlKind, 7u);

    const ObjectRecord* field = menu.objects[1].record;
    EXPECT_EQ(menu.objects[1].kind, ObjectKindField);
    ASSERT_NE(field, nullptr);
    // Stored as 0xFFFB, so this fails if coordinates are read without their sign.
    EXPECT_EQ(field->x, -5);
    EXPECT_EQ(field->controlKind, 0u);  // the text-box word is cleared
    EXPECT_EQ(field->textBox, nullptr);

    // Kind 7 has no record and takes only its 12-byte entry: the next control follows.
    EXPECT_EQ(menu.objects[2].kind, 7u);
    EXPECT_EQ(menu.objects[2].record, nullptr);
    ASSERT_NE(menu.objects[3].record, nullptr);
    EXPECT_EQ(menu.objects[3].record->id, 1403);
    EXPECT_EQ(menu.objects[3].record->controlKind, 2u);

    // Every record gets its own empty text buffer; the file's text word is ignored.
    for (int i : {0, 1, 3}) {
        ASSERT_NE(menu.objects[i].record->text, nullptr);
        EXPECT_EQ(menu.objects[i].record->text[0], '\0');
    }
    EXPECT_NE(control->text, field->text);

    EXPECT_EQ(t.forms[1].id, 2000);
    EXPECT_EQ(t.forms[1].objectCount, 0);
    // The spare slots are zero-filled.
    for (int i = t.count; i < t.capacity; ++i) EXPECT_EQ(t.forms[i].id, 0);
}

TEST(FormFile, CountOfZeroOrLessMeansNoForms) {
    // Both forms still follow the count, so the result comes from the count alone. It must be read
    // as signed: -32768 is stored as 0x8000 and would otherwise mean 32768 forms.
    for (int16_t declared : {int16_t{0}, int16_t{-1}, int16_t{-32768}}) {
        ParsedForms parsed(FormFile(SampleForms, false, declared));
        EXPECT_EQ(parsed.table.count, 0) << declared;
        EXPECT_EQ(parsed.table.capacity, SpareFormSlots);
    }
    // There is not even a count to read here.
    ParsedForms empty(std::string{});
    EXPECT_EQ(empty.table.count, 0);
}

// Counts larger than the data keep what the data holds and never more.
TEST(FormFile, InflatedCountsAreCutToTheData) {
    std::string bytes = FormFile(SampleForms, false, 30000);
    ParsedForms parsed(bytes);
    EXPECT_EQ(parsed.table.count, 2);
    EXPECT_EQ(parsed.table.capacity, 2 + SpareFormSlots);

    std::string oneForm = FormFile({{1200, 0, 0, 240, 320, {{1, 1201, 0, 0, 5, 5, 1, 0}}}});
    // The 2 skips the file's form count, and 28 is the object count's offset in the first form
    // record. As a signed number 60000 would be negative, so the kept object also shows that it is
    // not taken that way.
    Put16(oneForm, 2 + 28, 60000);  // object count far beyond the single object
    ParsedForms many(oneForm);
    ASSERT_EQ(many.table.count, 1);
    // The file has 2 + 40 + 12 + 32 = 86 bytes, which could hold at most 86 / 12 = 7 entries. With
    // three spare slots the capacity may be at most 10, far from 60000.
    EXPECT_EQ(many.table.forms[0].objectCount, 1);
    // The table is sized by what the data could hold, not by the count.
    EXPECT_LE(many.table.forms[0].objectCapacity,
              oneForm.size() / ObjectEntrySize + SpareObjectSlots);
}

TEST(FormFile, EveryTruncationStaysInsideTheData) {
    std::string whole = FormFile(SampleForms, true);
    // Tries each length from 0 to the full 242 bytes, so a cut falls at every field boundary and
    // inside every field.
    for (size_t length = 0; length <= whole.size(); ++length) {
        // A copy of exactly `length` bytes, so that the sanitizer sees any read past it.
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        FormTable table = {};
        ParseFormFile(cut.data(), cut.size(), table);
        ASSERT_LE(table.count, 2) << length;
        for (int f = 0; f < table.count; ++f) {
            const Form& form = table.forms[f];
            ASSERT_LE(form.objectCount, form.objectCapacity) << length;
            for (int o = 0; o < form.objectCount; ++o) {
                uint32_t kind = form.objects[o].kind;
                // A counted control or field must have its record even when the cut falls inside
                // its body.
                if (kind <= 1) {
                    ASSERT_NE(form.objects[o].record, nullptr) << length;
                }
            }
        }
        // For shorter data the number of forms depends on where the cut falls, so it is fixed only
        // for the whole file.
        if (length == whole.size()) {
            EXPECT_EQ(table.count, 2);
        }
        ReleaseFormTable(table);
    }
}

// Damaged bytes anywhere (counts, kinds, sizes): whatever is kept is consistent and
// the sanitizer build sees no access outside the data or the tables.
TEST(FormFile, RandomDamageStaysInsideTheData) {
    const std::string whole = FormFile(SampleForms, true);
    // The fixed seed gives the same damage on each run, so a round number printed by a failure can
    // be reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; ++round) {
        std::vector<unsigned char> bytes(whole.begin(), whole.end());
        // One to six writes; two of them may hit the same byte, or write the value already there.
        int flips = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        // The + 1 lets the full length come up too, so some rounds test damage without a cut.
        bytes.resize(random() % (bytes.size() + 1));
        FormTable table = {};
        ParseFormFile(bytes.data(), bytes.size(), table);
        // Each form needs its own fixed-size record, so the full 242 bytes can give at most 242 /
        // 40 = 6 forms, whatever the damaged count says.
        ASSERT_LE(static_cast<size_t>(table.count), bytes.size() / FormRecordSize) << round;
        ASSERT_EQ(table.capacity, table.count + SpareFormSlots);
        for (int f = 0; f < table.count; ++f) {
            const Form& form = table.forms[f];
            ASSERT_LE(form.objectCount, form.objectCapacity) << round;
            for (int o = 0; o < form.objectCount; ++o) {
                if (form.objects[o].kind <= 1) {
                    ASSERT_NE(form.objects[o].record, nullptr) << round;
                }
            }
        }
        ReleaseFormTable(table);
        BitmapIndexTable index = {};
        // These bytes were never a bitmap index, which makes them one more kind of bad input for
        // this parser.
        ParseBitmapIndex(bytes.data(), bytes.size(), index);
        ASSERT_LE(static_cast<size_t>(index.count) * BitmapEntrySize, bytes.size());
        // A length below 50 shows that the name was ended within its space.
        for (int i = 0; i < index.count; ++i) ASSERT_LT(std::strlen(index.names[i]), 50u);
        ReleaseBitmapIndex(index);
    }
}

TEST(FormFile, RecordCutShortKeepsZerosForMissingBytes) {
    std::string bytes = FormFile({{1000, 0, 0, 240, 320, {{1, 1006, 185, 10, 55, 30, 1, 3}}}});
    bytes.resize(bytes.size() - 20);  // the control record loses its second half
    ParsedForms parsed(bytes);
    ASSERT_EQ(parsed.table.count, 1);
    ASSERT_EQ(parsed.table.forms[0].objectCount, 1);
    const ObjectRecord* record = parsed.table.forms[0].objects[0].record;
    EXPECT_EQ(record->id, 1006);
    EXPECT_EQ(record->x, 185);
    // The body keeps 32 - 20 = 12 bytes. The id and bounds lie in the first 10 and survive; the
    // attributes at 16 and the control kind at 20 are gone, so the 1 and 3 from the layout read as
    // 0.
    EXPECT_EQ(record->attributes, 0);
    EXPECT_EQ(record->controlKind, 0u);
}

TEST(BitmapIndexFile, EntriesInOrderAndTheLastDuplicateWins) {
    // Id 2001 stands in entries 0 and 2. Both stay in the table, and the lookups below must answer
    // with "29".
    std::string bytes = BitmapFile({{"27", 2001}, {"28", 2002}, {"29", 2001}});
    BitmapIndexTable index = {};
    ParseBitmapIndex(Bytes(bytes), bytes.size(), index);
    ASSERT_EQ(index.count, 3);
    EXPECT_STREQ(index.names[1], "28");
    EXPECT_EQ(index.ids[2], 2001);

    // The lookups read the global index, so the test's table is put there and the previous one is
    // kept in the local variable.
    std::swap(BitmapIndex, index);
    // The name is joined on directly, so the directory has to end with a slash.
    std::strcpy(DataDir, "/data/");
    char buffer[64] = "unchanged";
    EXPECT_TRUE(BitmapFilePath(2001, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/data/29");
    EXPECT_TRUE(BitmapFileName(2002, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "28");
    // Refilled so that a failed lookup that wrote to the buffer would show.
    std::strcpy(buffer, "unchanged");
    EXPECT_FALSE(BitmapFilePath(4999, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "unchanged");
    // Room for three characters and the ending zero. The call still returns true, so the result
    // says that the id was found, not that the path fitted.
    char tiny[4];
    EXPECT_TRUE(BitmapFilePath(2001, tiny, sizeof tiny));  // cut, never overrun
    EXPECT_STREQ(tiny, "/da");
    // Puts the earlier global table back first, so that the release frees the test's own table.
    std::swap(BitmapIndex, index);
    ReleaseBitmapIndex(index);
}

TEST(BitmapIndexFile, ShortAndInflatedFilesKeepWholeEntriesOnly) {
    struct Case {
        int16_t declared;
        size_t cutBytes;
        int expected;
    };
    // The whole file has 2 + 3 * 52 = 158 bytes. Cutting 1 or 51 bytes leaves part of the third
    // entry, which is dropped, and cutting 52 removes exactly that entry. The last case declares
    // fewer entries than are present, and there the count decides.
    const Case cases[] = {{3, 0, 3},  {100, 0, 3}, {3, 1, 2}, {3, 51, 2},
                          {3, 52, 2}, {-4, 0, 0},  {0, 0, 0}, {2, 0, 2}};
    for (const Case& c : cases) {
        std::string bytes = BitmapFile({{"27", 1}, {"28", 2}, {"29", 3}}, c.declared);
        bytes.resize(bytes.size() - c.cutBytes);
        // The shortened string still owns the memory behind its new end. A copy of the exact size
        // lets the sanitizer notice a read past it.
        std::vector<unsigned char> exact(bytes.begin(), bytes.end());
        BitmapIndexTable index = {};
        ParseBitmapIndex(exact.data(), exact.size(), index);
        EXPECT_EQ(index.count, c.expected) << c.declared << " cut " << c.cutBytes;
        ReleaseBitmapIndex(index);
    }
    // A name that fills all 50 bytes is cut to 49 and ended.
    std::string bytes = BitmapFile({{std::string(50, 'n'), 9}});
    BitmapIndexTable index = {};
    ParseBitmapIndex(Bytes(bytes), bytes.size(), index);
    ASSERT_EQ(index.count, 1);
    EXPECT_EQ(std::strlen(index.names[0]), 49u);
    EXPECT_EQ(index.ids[0], 9);
    ReleaseBitmapIndex(index);
}

// Gives LoadResources a directory of its own. The process id in the name keeps test processes that
// run at the same time from sharing files.
class LoadResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::string(QUILLOMAR_TEST_OUTPUT) + "/resources-" + std::to_string(getpid());
        std::filesystem::create_directories(dir_);
        // DataDir needs the slash at its end because file names are appended to it directly.
        std::snprintf(DataDir, DataDirSize, "%s/", dir_.c_str());
    }
    void TearDown() override {
        // The next test in this process uses the same path, and the first one expects to find no
        // files there.
        std::filesystem::remove_all(dir_);
        ReleaseFormTable(WorkingForms);
        ReleaseFormTable(PristineForms);
        ReleaseBitmapIndex(BitmapIndex);
    }
    void Write(const char* name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // LoadResources reads it. Binary mode keeps the bytes from being changed as line ends.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string dir_;
};

TEST_F(LoadResourcesTest, BothFilesAreNeeded) {
    // Adds the files step by step: neither present, then the forms alone, then both.
    EXPECT_FALSE(LoadResources());
    Write("frm.rr", FormFile(SampleForms));
    EXPECT_FALSE(LoadResources());
    Write("bmps", BitmapFile({{"27", 2001}}));
    EXPECT_TRUE(LoadResources());
    EXPECT_EQ(WorkingForms.count, 2);
    EXPECT_EQ(PristineForms.count, 2);
    // Two separate copies: changing one leaves the other.
    EXPECT_NE(WorkingForms.forms[0].objects[0].record, PristineForms.forms[0].objects[0].record);
    EXPECT_EQ(BitmapIndex.count, 1);
}

TEST_F(LoadResourcesTest, NoFormsStillReadsTheBitmapIndex) {
    // A form file that holds just a zero count is valid, so loading must go on to the second file.
    Write("frm.rr", FormFile({}, false, 0));
    Write("bmps", BitmapFile({{"27", 2001}, {"28", 2002}}));
    EXPECT_TRUE(LoadResources());
    EXPECT_EQ(WorkingForms.count, 0);
    EXPECT_EQ(BitmapIndex.count, 2);
}

// The data builder's "frm.rr" read back and written again gives the same bytes: the
// reader and the builder agree on every offset, and nothing is cut or left over.
TEST(BuiltData, FormFileReadsBackByteForByte) {
    std::vector<unsigned char> bytes;
    std::string path = std::string(QUILLOMAR_DATA_DIR) + "/frm.rr";
    if (!platform::ReadWholeFile(path.c_str(), bytes)) GTEST_SKIP() << "no built frm.rr";
    FormTable table = {};
    ParseFormFile(bytes.data(), bytes.size(), table);
    std::vector<FormLayout> layouts;
    for (int f = 0; f < table.count; ++f) {
        const Form& form = table.forms[f];
        FormLayout layout{
            form.id,     form.x,         form.y, form.width, form.height, {}, form.defaultResult,
            form.helpId, form.attributes};
        for (int o = 0; o < form.objectCount; ++o) {
            const FormObject& object = form.objects[o];
            // An object without a record keeps these zeros; FormFile writes only its kind.
            ObjectLayout entry{object.kind, 0, 0, 0, 0, 0, 0, 0};
            if (object.record) {
                const ObjectRecord& r = *object.record;
                entry = {object.kind, r.id,     r.x,          r.y,
                         r.width,     r.height, r.attributes, r.controlKind};
            }
            layout.objects.push_back(entry);
        }
        layouts.push_back(layout);
    }
    // Written without junk, so the words the reader ignores come out as zero and must be zero in
    // the built file too.
    std::string again = FormFile(layouts);
    EXPECT_EQ(again.size(), bytes.size());
    size_t differs = 0;
    // Stops at the first byte that differs, so a failure prints its offset. If all bytes agree, it
    // ends at the file's size.
    while (differs < again.size() && differs < bytes.size() &&
           static_cast<unsigned char>(again[differs]) == bytes[differs])
        ++differs;
    EXPECT_EQ(differs, bytes.size()) << "the built frm.rr holds bytes the reader does not keep";
    for (uint16_t id : {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 2000, 5900}) {
        bool found = false;
        // Searches the whole table, so the order of the forms does not matter and further ids are
        // allowed.
        for (int f = 0; f < table.count; ++f) found = found || table.forms[f].id == id;
        EXPECT_TRUE(found) << "form " << id;
    }
    ReleaseFormTable(table);
}

TEST(BuiltData, BitmapIndexNamesDataFilesThatExist) {
    std::vector<unsigned char> bytes;
    std::string dir = QUILLOMAR_DATA_DIR;
    if (!platform::ReadWholeFile((dir + "/bmps").c_str(), bytes)) GTEST_SKIP() << "no built bmps";
    BitmapIndexTable index = {};
    ParseBitmapIndex(bytes.data(), bytes.size(), index);
    // Nothing may be left over after the last entry: three entries, for example, need exactly 158
    // bytes.
    EXPECT_EQ(bytes.size(), 2 + static_cast<size_t>(index.count) * BitmapEntrySize);
    for (int i = 0; i < index.count; ++i)
        EXPECT_TRUE(platform::FileExists((dir + "/" + index.names[i]).c_str())) << index.names[i];
    ReleaseBitmapIndex(index);
}
