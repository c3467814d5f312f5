/*
 * Converts text between Windows-1251 bytes and UTF-8, one character at a time by way of its
 * Unicode value. Both directions share one table for codes 0x80 to 0xBF and use plain arithmetic
 * for the rest. Cp1251ToUtf8 loses nothing, while Utf8ToCp1251 puts one '?' for each character or
 * broken sequence it cannot place.
 */
#include "platform/codepage.h"

namespace platform {
namespace {

// Codes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order, below 0x80 ASCII.
constexpr uint16_t UpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// The lead byte tells the length and every further byte carries 6 bits: 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

uint32_t Cp1251ToUnicode(uint8_t code) {
    if (code < 0x80) return code;
    if (code >= 0xC0) return 0x0410u + (code - 0xC0u);
    return UpperHalf[code - 0x80];
}

// Leaves code untouched when it returns false. A character from the table is found by position:
// 0x20AC is entry 8, so its code is 0x88.
bool UnicodeToCp1251(uint32_t character, uint8_t& code) {
    if (character < 0x80) {
        code = static_cast<uint8_t>(character);
        return true;
    }
    if (character >= 0x0410 && character <= 0x044F) {
        code = static_cast<uint8_t>(0xC0 + (character - 0x0410));
        return true;
    }
    for (int i = 0; i < 64; ++i) {
        if (UpperHalf[i] == character) {
            code = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string Cp1251ToUtf8(const std::string& text) {
    std::string out;
    for (char c : text) AppendUtf8(out, Cp1251ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

std::string Utf8ToCp1251(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[pos]);
        // The lead byte's high bits tell how many bytes follow. D0 90 has one: 0x10 from the lead,
        // shifted by 6 and joined with 0x10, gives 0x0410, code 0xC0.
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        uint32_t value = extra == 3   ? (lead & 0x07u)
                         : extra == 2 ? (lead & 0x0Fu)
                         : extra == 1 ? (lead & 0x1Fu)
                                      : lead;
        // A continuation byte with no lead before it becomes a '?' of its own.
        bool bad = lead >= 0x80 && lead < 0xC0;
        ++pos;
        for (int i = 0; i < extra && !bad; ++i) {
            // The byte that breaks a sequence is not consumed but read as the next lead: D0 41
            // gives "?A".
            if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            value = (value << 6) | (static_cast<unsigned char>(text[pos]) & 0x3Fu);
            ++pos;
        }
        uint8_t code = '?';
        if (bad || !UnicodeToCp1251(value, code)) code = '?';
        out += static_cast<char>(code);
    }
    return out;
}

}  // namespace platform
