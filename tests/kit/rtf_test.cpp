// The rich-text reader on valid, unusual and broken documents.
#include "kit/rtf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::rtf::Align;
using kit::rtf::Document;

// Paragraphs as UTF-8-ish strings (non-ASCII shown as <hex>) joined by '|'.
std::string Plain(const Document& doc) {
    std::string out;
    for (size_t p = 0; p < doc.paragraphs.size(); ++p) {
        if (p > 0) out += '|';
        for (const auto& run : doc.paragraphs[p].runs) {
            for (char32_t c : run.text) {
                // Printable ASCII passes through as it is; other code points, 0x7F among them,
                // become hex in angle brackets, so U+0410 shows as <410> and the expected strings
                // stay plain ASCII.
                if (c >= 0x20 && c < 0x7F) {
                    out += static_cast<char>(c);
                } else if (c == '\t') {
                    out += "<tab>";
                } else if (c == '\n') {
                    out += "<br>";
                } else {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "<%X>", static_cast<unsigned>(c));
                    out += buf;
                }
            }
        }
    }
    return out;
}

// Hands back the document whether or not the parse succeeded, with the result in the optional
// flag, so a test can also check what a refused text leaves behind.
Document Read(const std::string& text, bool* ok = nullptr) {
    Document doc;
    bool result = kit::rtf::Parse(text.data(), text.size(), &doc);
    if (ok != nullptr) *ok = result;
    return doc;
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores.
struct TextCase {
    const char* name;
    const char* rtf;
    const char* plain;
};

class RtfText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfText, ReadsText) {
    bool ok = false;
    Document doc = Read(GetParam().rtf, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Plain(doc), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfText,
    ::testing::Values(
        TextCase{"plain", R"({\rtf1 Hello world})", "Hello world"},
        TextCase{"paragraphs", R"({\rtf1 One\par Two\par})", "One|Two"},
        TextCase{"empty_paragraph_kept", R"({\rtf1 One\par\par Two})", "One||Two"},
        TextCase{"line_and_tab", R"({\rtf1 a\line b\tab c})", "a<br>b<tab>c"},
        TextCase{"file_line_ends_ignored", "{\\rtf1 ab\r\ncd}", "abcd"},
        TextCase{"escaped_symbols", R"({\rtf1 \{x\} \\})", "{x} \\"},
        TextCase{"cp1251_hex", R"({\rtf1 \'c0\'e1\'e2})", "<410><431><432>"},
        TextCase{"broken_hex_ignored", R"({\rtf1 a\'zzb})", "azzb"},
        TextCase{"hex_at_end", "{\\rtf1 a\\'c", "ac"},
        TextCase{"unicode_skips_fallback", R"({\rtf1 \u1046?x})", "<416>x"},
        TextCase{"negative_unicode", R"({\rtf1 \u-3913?})", "<F0B7>"},
        TextCase{"uc2_skips_two", R"({\rtf1\uc2 \u1046\'3f\'3fx})", "<416>x"},
        TextCase{"uc0_skips_none", R"({\rtf1\uc0 \u1046 x})", "<416>x"},
        TextCase{"uc_is_scoped", R"({\rtf1 {\uc2 a}\u1046?b})", "a<416>b"},
        TextCase{"fonttbl_skipped", R"({\rtf1{\fonttbl{\f0 Arial;}}Hi})", "Hi"},
        TextCase{"star_destination_skipped", R"({\rtf1{\*\generator Foo;}Hi})", "Hi"},
        TextCase{"unknown_star_destination", R"({\rtf1{\*\nobodyknows {x} y}Hi})", "Hi"},
        TextCase{"field_shows_its_result",
                 R"({\rtf1{\field{\*\fldinst HYPERLINK x}{\fldrslt Link}}!})", "Link!"},
        TextCase{"info_skipped", R"({\rtf1{\info{\title T}}Hi})", "Hi"},
        TextCase{"unknown_word_skipped", R"({\rtf1\widowctrl\fooz42 Hi})", "Hi"},
        TextCase{"long_word_skipped", R"({\rtf1\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa Hi})",
                 "Hi"},
        TextCase{"bin_skips_bytes", "{\\rtf1 a\\bin3 }}}b}", "ab"},
        TextCase{"bin_past_end", "{\\rtf1 a\\bin999 xy", "a"},
        TextCase{"text_after_close_ignored", R"({\rtf1 a}b)", "a"},
        TextCase{"unclosed_groups", R"({\rtf1 a{\b b)", "ab"},
        TextCase{"backslash_at_end", "{\\rtf1 a\\", "a"},
        TextCase{"leading_whitespace", "\n {\\rtf1 a}", "a"},
        TextCase{"named_quotes", R"({\rtf1 \ldblquote x\rdblquote\emdash})", "<201C>x<201D><2014>"},
        TextCase{"backslash_newline_is_par", "{\\rtf1 a\\\nb}", "a|b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rtf, RefusesWhatIsNotRtf) {
    // These stop before the header is complete, misspell it, or lack the opening brace. Each must
    // be refused with no paragraphs left in the document.
    const std::vector<std::string> bad = {"", "{", "{\\rt", "Hello", "{\\rtx1 a}", "\\rtf1"};
    for (const auto& text : bad) {
        bool ok = true;
        Document doc = Read(text, &ok);
        EXPECT_FALSE(ok) << text;
        EXPECT_TRUE(doc.paragraphs.empty()) << text;
    }
    Document doc;
    // A null pointer is refused even though the stated size is 10, so the pointer has to be
    // checked before the first byte is read.
    EXPECT_FALSE(kit::rtf::Parse(nullptr, 10, &doc));
}

TEST(Rtf, TooDeepNestingLeavesNothing) {
    std::string text = "{\\rtf1 a";
    // Unclosed groups alone are accepted, as the case "unclosed_groups" shows, so it is the depth
    // of 500 that makes this fail. The "a" before the braces has already been read by then and
    // must be thrown away with the rest.
    for (int i = 0; i < 500; ++i) text += "{";
    text += "b";
    bool ok = true;
    Document doc = Read(text, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(doc.paragraphs.empty());
}

TEST(Rtf, ReadsOnlyTheGivenBytes) {
    // The size, not an end mark, bounds the read: the tail beyond it must not appear.
    const char text[] = "{\\rtf1 abc}def";
    Document doc;
    // Nine bytes are the brace, the five characters of \rtf1 after its backslash count as six in
    // all, then the space, "a" and "b". The closing brace lies beyond them, and the text is still
    // accepted.
    ASSERT_TRUE(kit::rtf::Parse(text, 9, &doc));  // "{\rtf1 ab"
    EXPECT_EQ(Plain(doc), "ab");
}

TEST(Rtf, CharacterStylesAreScopedByGroups) {
    Document doc = Read(R"({\rtf1 a{\b b\i c}\ul d\ul0 e\b f\b0 g})");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    struct Want {
        const char* text;
        bool bold, italic, underline;
    };
    const Want want[] = {{"a", false, false, false}, {"b", true, false, false},
                         {"c", true, true, false},   {"d", false, false, true},
                         {"e", false, false, false}, {"f", true, false, false},
                         {"g", false, false, false}};
    const auto& runs = doc.paragraphs[0].runs;
    // The loop below indexes the expected table by run number, so the counts must agree before it
    // starts.
    ASSERT_EQ(runs.size(), std::size(want));
    for (size_t i = 0; i < runs.size(); ++i) {
        // The pointer pair takes the one character of the expected text and widens it to char32_t.
        EXPECT_EQ(runs[i].text, std::u32string(want[i].text, want[i].text + 1)) << i;
        EXPECT_EQ(runs[i].style.bold, want[i].bold) << i;
        EXPECT_EQ(runs[i].style.italic, want[i].italic) << i;
        EXPECT_EQ(runs[i].style.underline, want[i].underline) << i;
    }
}

TEST(Rtf, SizesAndColours) {
    // The colour table opens with an empty entry before its first semicolon, so \cf1 is 200, 10,
    // 20 and \cf2 is the blue. Sizes are in half points: \fs32 is 16 points, \fs1 is raised to 8
    // half points, and \plain goes back to 24.
    Document doc = Read(
        R"({\rtf1{\colortbl;\red200\green10\blue20;\red0\green0\blue255;}\fs32 a\cf1 b\cf2 c\cf9 d\cf0 e\fs1 f\plain g})");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const auto& runs = doc.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 6u);  // d and e look the same: one run
    EXPECT_EQ(runs[0].style.halfPoints, 32);
    EXPECT_EQ(runs[0].style.red, 0);
    EXPECT_EQ(runs[1].style.red, 200);
    EXPECT_EQ(runs[1].style.green, 10);
    EXPECT_EQ(runs[1].style.blue, 20);
    EXPECT_EQ(runs[2].style.blue, 255);
    EXPECT_EQ(runs[3].text, U"de");
    EXPECT_EQ(runs[3].style.blue, 0);        // no such entry, and entry 0: the default colour
    EXPECT_EQ(runs[4].style.halfPoints, 8);  // kept readable
    EXPECT_EQ(runs[5].style.halfPoints, 24);
}

TEST(Rtf, ParagraphAlignment) {
    // An alignment lasts until it is changed or \pard resets it. The \par after "Title" ends that
    // paragraph while it is still centred; \pard then puts "Body" back to the left.
    Document doc = Read(R"({\rtf1\qc Title\par\pard Body\par\qr Right\par\ql Left})");
    ASSERT_EQ(doc.paragraphs.size(), 4u);
    EXPECT_EQ(doc.paragraphs[0].align, Align::Centre);
    EXPECT_EQ(doc.paragraphs[1].align, Align::Left);
    EXPECT_EQ(doc.paragraphs[2].align, Align::Right);
    EXPECT_EQ(doc.paragraphs[3].align, Align::Left);
}

}  // namespace
