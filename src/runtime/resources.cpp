/*
 * Turns the data files into the form tables and the bitmap index, and owns the memory behind them.
 * LoadResources parses the form file twice, so that the working and pristine tables have separate
 * records. Both parsers read through Reader and size their arrays by what the data can hold. They
 * overwrite the pointers in their table, so the matching release has to come first.
 */
#include "runtime/resources.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "runtime/forms.h"
#include "runtime/shell.h"

namespace runtime {

FormTable WorkingForms = {};
FormTable PristineForms = {};
BitmapIndexTable BitmapIndex = {};

namespace {

// Little-endian reads that never pass the end of the data.
struct Reader {
    const unsigned char* data;
    size_t size;
    size_t pos;

    // pos may move past size after a cut record; the test keeps the unsigned subtraction from
    // wrapping to a huge number.
    size_t Left() const { return pos < size ? size - pos : 0; }
    uint16_t U16At(size_t at) const {
        // Low byte first: 0x34, 0x12 gives 0x1234. A value only half inside the data counts as 0.
        return at + 2 <= size ? static_cast<uint16_t>(data[at] | (data[at + 1] << 8)) : 0;
    }
    uint32_t U32At(size_t at) const {
        if (at + 4 > size) return 0;
        return static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
               (static_cast<uint32_t>(data[at + 2]) << 16) |
               (static_cast<uint32_t>(data[at + 3]) << 24);
    }
    // Copies up to n bytes at `at`; the rest of out stays as it was.
    void BytesAt(size_t at, void* out, size_t n) const {
        if (at >= size) return;
        // Copies what is there: 24 bytes wanted at offset 90 of 100 copies 10.
        std::memcpy(out, data + at, at + n <= size ? n : size - at);
    }
};

// One object record: the shared 24 bytes, then the kept reserved bytes. A record
// cut short by the end of the data keeps zeros where bytes are missing.
ObjectRecord* ReadRecord(FormTable& table, const Reader& in, size_t at, bool field) {
    auto* record = static_cast<ObjectRecord*>(TableAllocate(table, sizeof(ObjectRecord)));
    record->id = in.U16At(at + 0);
    record->x = static_cast<int16_t>(in.U16At(at + 2));
    record->y = static_cast<int16_t>(in.U16At(at + 4));
    record->width = int16_t(platform::ClipToScreenWidth(int16_t(in.U16At(at + 6))));
    record->height = int16_t(platform::ClipToScreenHeight(int16_t(in.U16At(at + 8))));
    record->reserved0 = in.U16At(at + 10);
    uint8_t attributes = 0;
    in.BytesAt(at + 16, &attributes, 1);
    record->attributes = attributes;
    in.BytesAt(at + 17, record->reserved1, 3);
    // Bytes 20 to 23 are not read for a field, so GetControlKind depends on its text box alone.
    record->controlKind = field ? 0 : in.U32At(at + 20);
    record->textBox = nullptr;
    in.BytesAt(at + 24, record->reserved2, field ? 24 : 8);
    record->text = static_cast<char*>(TableAllocate(table, TextBufferSize));
    return record;
}

}  // namespace

// blocks owns every allocation of one table. runTime only refers to records and texts that are
// also in blocks, so deleting the map frees none of them.
struct TableBlocks {
    std::vector<void*> blocks;
    std::unordered_map<ObjectRecord*, char*> runTime;
};

// The block is zeroed and belongs to the table, so it must not be freed on its own. An entry may
// drop its record pointer without a leak, because the list still has it.
void* TableAllocate(FormTable& table, size_t size) {
    if (table.blocks == nullptr) table.blocks = new TableBlocks;
    void* block = std::calloc(1, size);
    table.blocks->blocks.push_back(block);
    return block;
}

std::unordered_map<ObjectRecord*, char*>& RunTimeRecords(FormTable& table) {
    if (table.blocks == nullptr) table.blocks = new TableBlocks;
    return table.blocks->runTime;
}

// The data is a 16-bit form count, then each form's record followed by its objects; an object is
// an entry with its field or control record right behind it. No offsets are stored, so pos must
// advance by the exact size of each piece or all that follows is misread.
void ParseFormFile(const unsigned char* data, size_t size, FormTable& table) {
    Reader in{data, size, 0};
    int declared = static_cast<int16_t>(in.U16At(0));
    if (declared < 0) declared = 0;
    in.pos = 2;
    // Only forms whose 40-byte record is in the data are kept, and a form keeps only
    // the objects whose entry is there: a count cannot make us allocate or read
    // more than the data can back.
    size_t fit = size >= 2 ? (size - 2) / FormRecordSize : 0;
    // The smaller count wins: 100 forms declared in 122 bytes give (122 - 2) / 40 = 3.
    int most = static_cast<size_t>(declared) < fit ? declared : static_cast<int>(fit);
    table.forms =
        static_cast<Form*>(std::calloc(static_cast<size_t>(most) + SpareFormSlots, sizeof(Form)));
    table.count = 0;
    bool cut = false;
    for (int f = 0; f < declared && !cut; ++f) {
        if (in.Left() < FormRecordSize) break;
        size_t at = in.pos;
        Form& form = table.forms[table.count++];
        form.id = in.U16At(at + 0);
        form.attributes = in.U16At(at + 2);
        form.x = static_cast<int16_t>(in.U16At(at + 6));
        form.y = static_cast<int16_t>(in.U16At(at + 8));
        form.width = int16_t(platform::ClipToScreenWidth(int16_t(in.U16At(at + 10))));
        form.height = int16_t(platform::ClipToScreenHeight(int16_t(in.U16At(at + 12))));
        form.handler = nullptr;
        form.defaultResult = in.U16At(at + 22);
        form.helpId = in.U16At(at + 24);
        form.reserved = static_cast<int16_t>(in.U16At(at + 26));
        uint16_t objects = in.U16At(at + 28);
        form.title = nullptr;
        in.pos += FormRecordSize;
        size_t entriesFit = in.Left() / ObjectEntrySize;
        size_t kept = objects < entriesFit ? objects : entriesFit;
        // 500 objects declared with room for 12 entries reserve 12 plus the spare slots that
        // AppendEntry fills. The cap keeps the sum within 16 bits.
        form.objectCapacity = static_cast<uint16_t>(
            kept + SpareObjectSlots > 0xFFFF ? 0xFFFF : kept + SpareObjectSlots);
        form.objects =
            static_cast<FormObject*>(std::calloc(form.objectCapacity, sizeof(FormObject)));
        form.objectCount = 0;
        for (uint16_t o = 0; o < objects && form.objectCount < form.objectCapacity; ++o) {
            if (in.Left() < ObjectEntrySize) {
                cut = true;
                break;
            }
            FormObject& object = form.objects[form.objectCount++];
            object.kind = in.U32At(in.pos);
            object.record = nullptr;
            in.pos += ObjectEntrySize;
            // An entry of another kind has no record behind it: its record stays null and the next
            // entry follows at once.
            if (object.kind == ObjectKindField || object.kind == ObjectKindControl) {
                bool field = object.kind == ObjectKindField;
                size_t length = field ? FieldRecordSize : ControlRecordSize;
                object.record = ReadRecord(table, in, in.pos, field);
                // The cut record is kept with its zeros, but nothing after it is read.
                if (in.Left() < length) cut = true;
                in.pos += length;
            }
        }
    }
    // count never exceeds most, so the array covers this capacity. NewForm relies on the slots
    // past count being zeroed.
    table.capacity = table.count + SpareFormSlots;
}

void ParseBitmapIndex(const unsigned char* data, size_t size, BitmapIndexTable& index) {
    Reader in{data, size, 0};
    int declared = static_cast<int16_t>(in.U16At(0));
    if (declared < 0) declared = 0;
    size_t whole = size >= 2 ? (size - 2) / BitmapEntrySize : 0;
    int count = static_cast<size_t>(declared) < whole ? declared : static_cast<int>(whole);
    index.count = count;
    // The extra element keeps the request above zero bytes when count is 0, where calloc may
    // return null.
    index.ids =
        static_cast<uint16_t*>(std::calloc(static_cast<size_t>(count) + 1, sizeof(uint16_t)));
    index.names = static_cast<char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
    for (int i = 0; i < count; ++i) {
        size_t at = 2 + static_cast<size_t>(i) * BitmapEntrySize;
        index.names[i] = static_cast<char*>(std::calloc(BitmapNameSize, 1));
        in.BytesAt(at, index.names[i], BitmapNameSize);
        index.names[i][BitmapNameSize - 1] = '\0';  // a name that fills all 50 bytes is cut
        index.ids[i] = in.U16At(at + BitmapNameSize);
    }
}

void ReleaseFormTable(FormTable& table) {
    // A kept index would name whatever form lands in that position after the next load.
    if (&table == &WorkingForms) ClearActiveForm();
    for (int f = 0; f < table.count; ++f) {
        std::free(table.forms[f].objects);
        std::free(table.forms[f].title);
    }
    std::free(table.forms);
    // Records and texts are all listed in blocks, so the loop above frees only object arrays and
    // titles.
    if (table.blocks != nullptr) {
        for (void* block : table.blocks->blocks) std::free(block);
        delete table.blocks;
    }
    // Makes a second release do nothing; the first LoadResources also releases tables that are
    // still empty.
    table = {};
}

void ReleaseBitmapIndex(BitmapIndexTable& index) {
    for (int i = 0; i < index.count; ++i) std::free(index.names[i]);
    std::free(index.names);
    std::free(index.ids);
    index = {};
}

namespace {

// A data file the game cannot start without, whole; one line on stderr when it cannot
// be had, saying which file and why.
bool ReadNeededFile(const std::string& path, std::vector<unsigned char>& bytes) {
    std::string text;
    platform::FileRead result = platform::ReadBoundedFile(path.c_str(), text);
    if (result == platform::FileRead::Read) {
        bytes.assign(text.begin(), text.end());
        return true;
    }
    // errno has to be read before another library call can change it.
    const char* why = result == platform::FileRead::Missing      ? "it is missing"
                      : result == platform::FileRead::NotRegular ? "it is not a regular file"
                      : result == platform::FileRead::TooLarge   ? "it is larger than 1 MiB"
                                                                 : std::strerror(errno);
    std::fprintf(stderr, "quillomar: cannot start: the data file %s cannot be read (%s)\n",
                 path.c_str(), why);
    return false;
}

}  // namespace

bool LoadResources() {
    std::vector<unsigned char> bytes;
    std::string forms = DataPath("frm.rr");
    // Nothing is released until the file has been read, so a failure here keeps the old tables. A
    // failure on the bitmap file comes after the forms were replaced and keeps the old index.
    if (!ReadNeededFile(forms, bytes)) return false;
    // Both tables go together, since working records may point at pristine text buffers.
    ReleaseFormTable(WorkingForms);
    ReleaseFormTable(PristineForms);
    ParseFormFile(bytes.data(), bytes.size(), WorkingForms);
    ParseFormFile(bytes.data(), bytes.size(), PristineForms);
    std::string bitmaps = DataPath("bmps");
    if (!ReadNeededFile(bitmaps, bytes)) return false;
    ReleaseBitmapIndex(BitmapIndex);
    ParseBitmapIndex(bytes.data(), bytes.size(), BitmapIndex);
    return true;
}

namespace {

// The last match wins: with ids 7, 9, 7, a search for 7 gives the third name. The string belongs
// to BitmapIndex and lasts until its release.
const char* FindBitmapName(uint16_t bitmapId) {
    const char* name = nullptr;
    for (int i = 0; i < BitmapIndex.count; ++i) {
        if (BitmapIndex.ids[i] == bitmapId) name = BitmapIndex.names[i];
    }
    return name;
}

}  // namespace

// The buffer needs room for DataDir, the name and the terminator; an unknown id leaves it
// untouched.
bool BitmapFilePath(uint16_t bitmapId, char* buffer, size_t bufferSize) {
    const char* name = FindBitmapName(bitmapId);
    if (!name || !buffer || bufferSize == 0) return false;
    std::snprintf(buffer, bufferSize, "%s%s", DataDir, name);
    return true;
}

// The name without DataDir, which fits in BitmapNameSize bytes with its terminator.
bool BitmapFileName(uint16_t bitmapId, char* buffer, size_t bufferSize) {
    const char* name = FindBitmapName(bitmapId);
    if (!name || !buffer || bufferSize == 0) return false;
    std::snprintf(buffer, bufferSize, "%s", name);
    return true;
}

}  // namespace runtime
