// Small "frm.rr" and "bmps" files built in memory, in the layout the game reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testdata {

// One object as it is written to the file: a 12-byte entry, followed by a 48-byte body for kind 0
// or a 32-byte body for kind 1. For other kinds just the kind is written.
struct ObjectLayout {
    uint32_t kind;  // 0 field, 1 control, other: no record
    uint16_t id;
    int16_t x, y, width, height;
    uint8_t attributes;
    uint32_t controlKind;
};

// The last three members have defaults, so a test can leave them out of its braces.
struct FormLayout {
    uint16_t id;
    int16_t x, y, width, height;
    std::vector<ObjectLayout> objects;
    uint16_t defaultResult = 0;
    uint16_t helpId = 0;
    uint16_t attributes = 0;
};

// Writes the low byte first, so 0x1234 becomes 34 12. The string must already reach past at + 1,
// because indexing does not grow it.
inline void Put16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

inline void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// junk fills the fields the reader must ignore (handler, object table, title, the
// text pointer and a field's text-box word) with non-zero bytes.
inline std::string FormFile(const std::vector<FormLayout>& forms, bool junk = false,
                            std::optional<int16_t> declaredCount = std::nullopt) {
    std::string out(2, '\0');
    // A declared count replaces the real one, which lets a test claim more or fewer forms than
    // follow. A count of -1 is stored as FF FF.
    Put16(out, 0, static_cast<uint16_t>(declaredCount ? *declaredCount : forms.size()));
    for (const FormLayout& form : forms) {
        std::string record(40, '\0');
        Put16(record, 0, form.id);
        Put16(record, 2, form.attributes);
        Put16(record, 6, static_cast<uint16_t>(form.x));
        Put16(record, 8, static_cast<uint16_t>(form.y));
        Put16(record, 10, static_cast<uint16_t>(form.width));
        Put16(record, 12, static_cast<uint16_t>(form.height));
        Put16(record, 22, form.defaultResult);
        Put16(record, 24, form.helpId);
        // Tests overwrite this word at offset 28 to claim more objects than are present.
        Put16(record, 28, static_cast<uint16_t>(form.objects.size()));
        if (junk) {
            Put32(record, 16, 0xDEADBEEF);
            Put32(record, 32, 0xDEADBEEF);
            Put32(record, 36, 0xDEADBEEF);
        }
        out += record;
        for (const ObjectLayout& object : form.objects) {
            std::string entry(12, '\0');
            Put32(entry, 0, object.kind);
            if (junk) Put32(entry, 8, 0xDEADBEEF);
            out += entry;
            // The next entry follows directly, so a reader that skipped a body here would lose its
            // place.
            if (object.kind > 1) continue;
            std::string body(object.kind == 0 ? 48 : 32, '\0');
            Put16(body, 0, object.id);
            Put16(body, 2, static_cast<uint16_t>(object.x));
            Put16(body, 4, static_cast<uint16_t>(object.y));
            Put16(body, 6, static_cast<uint16_t>(object.width));
            Put16(body, 8, static_cast<uint16_t>(object.height));
            body[16] = static_cast<char>(object.attributes);
            if (junk) Put32(body, 12, 0xDEADBEEF);
            // Offset 20 has two meanings: the control kind in a control, the text-box word in a
            // field.
            Put32(body, 20, object.kind == 1 ? object.controlKind : (junk ? 0xDEADBEEF : 0));
            out += body;
        }
    }
    return out;
}

struct BitmapLayout {
    std::string name;
    uint16_t id;
};

// Builds a 2-byte count followed by 52-byte entries, with the name in bytes 0 to 49 and the id at
// 50.
inline std::string BitmapFile(const std::vector<BitmapLayout>& entries,
                              std::optional<int16_t> declaredCount = std::nullopt) {
    std::string out(2, '\0');
    Put16(out, 0, static_cast<uint16_t>(declaredCount ? *declaredCount : entries.size()));
    for (const BitmapLayout& entry : entries) {
        std::string bytes(52, '\0');
        // A name of 50 or more characters fills its space and leaves no ending zero.
        for (size_t i = 0; i < entry.name.size() && i < 50; ++i) bytes[i] = entry.name[i];
        Put16(bytes, 50, entry.id);
        out += bytes;
    }
    return out;
}

// The pointer is good only while the string lives unchanged, so callers keep the string in a
// variable.
inline const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace testdata
