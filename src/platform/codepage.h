// Windows-1251 text: the code page in which names are typed and stored, to and from Unicode.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The Unicode character of a code. Every one of the 256 codes has one: 0x98, which
// the code page leaves unassigned, maps to U+0098, so that bytes survive a round trip.
uint32_t Cp1251ToUnicode(uint8_t code);

// The code of a Unicode character; false when the code page has none.
bool UnicodeToCp1251(uint32_t character, uint8_t& code);

// Whole strings: Windows-1251 bytes to UTF-8 and back. Characters without a
// code become '?'.
std::string Cp1251ToUtf8(const std::string& text);
std::string Utf8ToCp1251(const std::string& text);

}  // namespace platform
