/*
 * Checks the Windows-1251 conversions in both directions: single codes against iconv and through a
 * round trip, then whole strings, including text that has no code in the table.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace platform;

// The table against the C library's own converter, code by code.
TEST(Codepage, AgreesWithTheSystemConverterOnEveryCode) {
    iconv_t convert = iconv_open("UTF-32LE", "CP1251");
    if (convert == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1251 converter";
    int compared = 0;
    for (int code = 0; code < 256; ++code) {
        char in = static_cast<char>(code);
        unsigned char out[4] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = 4;
        // Puts the converter back in its initial state, so a code it refused cannot affect the
        // next one.
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        if (iconv(convert, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) continue;
        uint32_t expected = out[0] | (out[1] << 8) | (out[2] << 16) | (uint32_t(out[3]) << 24);
        EXPECT_EQ(Cp1251ToUnicode(static_cast<uint8_t>(code)), expected) << "code " << code;
        ++compared;
    }
    iconv_close(convert);
    // The converter may refuse one code of the 256; more skips than that would leave the table
    // partly unchecked.
    EXPECT_GE(compared, 255);
}

TEST(Codepage, EveryCodeSurvivesARoundTrip) {
    for (int code = 0; code < 256; ++code) {
        uint8_t back = 0;
        ASSERT_TRUE(UnicodeToCp1251(Cp1251ToUnicode(static_cast<uint8_t>(code)), back)) << code;
        EXPECT_EQ(back, code);
    }
    // Zero is left out of the string; the loop above has covered it.
    std::string all;
    for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Codepage, Strings) {
    EXPECT_EQ(Cp1251ToUtf8("\xC8\xE2\xE0\xED"), "Иван");
    // The expected literal is split after \xB9 because a hex escape takes in every hex digit that
    // follows, so the 1 would join it.
    EXPECT_EQ(Utf8ToCp1251("Ёлка №1"),
              "\xA8\xEB\xEA\xE0 \xB9"
              "1");
    // No code for these: each becomes one '?', and broken UTF-8 does not run on.
    EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xAD"
                           "b"),
              "a?b");  // a CJK character
    EXPECT_EQ(Utf8ToCp1251("\xC3"), "?");
    EXPECT_EQ(Utf8ToCp1251("\x80x"), "?x");
    uint8_t code = 0;
    EXPECT_FALSE(UnicodeToCp1251(0x4E2D, code));
}
