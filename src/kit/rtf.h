// Reader of the rich text of our help pages: paragraphs of styled runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::rtf {

enum class Align { Left, Centre, Right };

struct Style {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;  // \fs
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Style&) const = default;
};

// Text in Unicode; '\t' is a tab, '\n' a line break inside the paragraph.
struct Run {
    Style style;
    std::u32string text;
};

struct Paragraph {
    Align align = Align::Left;
    std::vector<Run> runs;
};

struct Document {
    std::vector<Paragraph> paragraphs;
};

// Reads an RTF document of `size` bytes (no end mark needed). False, with an empty
// document, when the data is not RTF ("{\rtf" at the start) or nests too deep.
// Unknown control words and destinations are skipped; never reads past the data.
bool Parse(const char* data, size_t size, Document* out);

}  // namespace kit::rtf
