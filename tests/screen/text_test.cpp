// The bitmap font: line breaking, line counts and aligned drawing.
#include "screen/text.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/forms.h"
#include "screen/draw.h"
#include "screen/fixture.h"

namespace {

using screen_test::GlyphInk;
using screen_test::Rgb;
using screen_test::ScreenPixel;

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_test::ResetState();
        screen_test::FillScreen(White);
    }
    static constexpr Rgb White = {255, 255, 255};

    // The ink's extent on row y (glyphs leave their first row blank).
    struct Span {
        int left = -1, right = -1;
    };
    Span InkOnRow(int y) {
        Span span;
        for (int x = 0; x < 240; ++x) {
            if (ScreenPixel(x, y) == GlyphInk) {
                if (span.left < 0) span.left = x;
                span.right = x;
            }
        }
        return span;
    }
    // Rows of the screen in a column band holding any ink, as (first, last).
    std::pair<int, int> InkRows(int x0, int x1) {
        int first = -1, last = -1;
        for (int y = 0; y < 320; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (ScreenPixel(x, y) == GlyphInk) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
        }
        return {first, last};
    }
};

TEST_F(TextTest, MetricsComeFromTheGlyphTable) {
    EXPECT_EQ(screen::FontHeight(), 12);
    EXPECT_EQ(screen::CharWidth('a'), 6);
    EXPECT_EQ(screen::CharWidth(' '), 4);
    EXPECT_EQ(screen::TextWidth("abc", -1), 18);
    EXPECT_EQ(screen::TextWidth("abcdef", 2), 12);
    EXPECT_EQ(screen::TextWidth("a\tb", -1), 18);  // a tab counts its glyph here, not a stop
    EXPECT_EQ(screen::TextWidth(nullptr, -1), 0);
}

TEST_F(TextTest, FitCharsBreaksWhereTheNextLineStarts) {
    struct Case {
        const char* text;
        uint16_t width;
        uint16_t expected;
    };
    const Case cases[] = {
        {"abc def", 20, 4},   // second word starts the next line
        {"abc def", 100, 7},  // all of it fits
        {"abcdefgh", 20, 3},  // no blank: break before the character that overflows
        {"ab\n", 30, 3},      // the line takes its line feed
        {"ab\ncd", 30, 3},
        {"ab  cd", 12, 4},  // full at a blank with no earlier break: the blanks are skipped
        {"abc ", 18, 4},
        {"", 10, 0},
        {"\x01"
         "ab",
         50, 1},  // a character wider than the whole width still moves on
        {"a\x01", 50, 1},
        {"ab\tc", 12, 3},  // a tab that reaches the width breaks after it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen::FitChars(c.text, c.width), c.expected)
            << "\"" << c.text << "\" in " << c.width;
    }
    EXPECT_EQ(screen::FitChars(nullptr, 10), 0);
}

TEST_F(TextTest, TabMovesTheLineToTheNextStop) {
    // "aaaa" is 24 wide, so a tab after "aaaa" (past 20) ends at 40: "b" then fits in 46.
    EXPECT_EQ(screen::FitChars("aaaa\tb", 46), 6);
    EXPECT_EQ(screen::FitChars("aaaa\tb", 45), 5);
    // Drawn, the glyph after the tab starts at the stop.
    screen::DrawChars("aaaa\tb", -1, 0, 100);
    EXPECT_EQ(ScreenPixel(40, 101), GlyphInk);
    EXPECT_EQ(ScreenPixel(39, 101), (Rgb{255, 255, 255}));
}

TEST_F(TextTest, CountLinesCountsEveryFitCall) {
    struct Case {
        const char* text;
        uint16_t width;
        uint16_t expected;
    };
    const Case cases[] = {
        {"", 100, 1},
        {"ab\n", 30, 2},  // a final line feed opens one more line
        {"abc def ghi", 20, 3},
        {"abc def ghi", 200, 1},
        {"\x01\x01\x01", 10, 3},  // ends although nothing fits
        {"a\n\nb", 100, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen::CountLines(c.text, c.width), c.expected)
            << "\"" << c.text << "\" in " << c.width;
    }
    EXPECT_EQ(screen::CountLines(nullptr, 10), 1);
}

TEST_F(TextTest, DrawTextInRectAlignsEachWay) {
    struct Case {
        uint16_t align;
        int left, top;  // where "OK" (12 x 12, ink from its second row) must land
    };
    const SDL_Rect rect = {20, 40, 100, 24};
    const Case cases[] = {
        {1, 20, 40},
        {screen::AlignCentre, 20 + 44, 40},
        {screen::AlignRight, 20 + 88, 40},
        {screen::AlignRight | screen::AlignCentre, 20 + 88, 40},
        {screen::AlignCentreBoth, 20 + 44, 40 + 6},
        {screen::AlignBottom, 20, 40 + 12},
        {screen::AlignBottom | screen::AlignMiddle, 20, 40 + 6},
    };
    for (const Case& c : cases) {
        screen_test::FillScreen(White);
        EXPECT_EQ(screen::DrawTextInRect("OK", rect, c.align, 0), 12) << c.align;
        const auto rows = InkRows(0, 240);
        EXPECT_EQ(rows.first, c.top + 1) << "align " << c.align;
        EXPECT_EQ(rows.second, c.top + 11) << "align " << c.align;
        const Span span = InkOnRow(rows.first);
        EXPECT_EQ(span.left, c.left) << "align " << c.align;
        EXPECT_EQ(span.right, c.left + 11) << "align " << c.align;
    }
}

TEST_F(TextTest, DrawTextInRectStopsAtTheBottomAndCountsLinesDrawn) {
    // Three lines of 13 pixels; a 30 high rectangle starts lines at 0 and 13 and 26.
    const SDL_Rect rect = {0, 100, 20, 30};
    EXPECT_EQ(screen::DrawTextInRect("abc def ghi jkl", rect, 1, 1), 39);
    const auto rows = InkRows(0, 20);
    EXPECT_EQ(rows.first, 101);
    EXPECT_EQ(rows.second, 100 + 26 + 11);  // the last line reaches below the bottom
    EXPECT_EQ(screen::DrawTextInRect("abc def ghi jkl", SDL_Rect{0, 0, 20, 26}, 1, 1), 26);
    EXPECT_EQ(screen::DrawTextInRect("", rect, 1, 0), 0);
    EXPECT_EQ(screen::DrawTextInRect(nullptr, rect, 1, 0), 0);
    // Trailing blanks do not count for the right edge.
    screen_test::FillScreen(White);
    screen::DrawTextInRect("ab  \n", SDL_Rect{0, 200, 100, 20}, screen::AlignRight, 0);
    EXPECT_EQ(InkOnRow(201).right, 99);
}

TEST_F(TextTest, NumbersAndTextGoIntoTheObjectsBounds) {
    runtime::Form* form = runtime::InitForm(4000);
    runtime::SetActiveForm(form);
    // Object 4004 is at (160, 10), 40 x 20.
    EXPECT_EQ(screen::DrawNumberInObject(-12, 4004, screen::AlignRight), 12);
    const Span span = InkOnRow(11);
    EXPECT_EQ(span.left, 200 - 18);
    EXPECT_EQ(span.right, 199);
    // The object's height grows by 30 for text: lines start at 10, 22, 34, 46 and 58,
    // all above 10 + 20 + 30.
    EXPECT_EQ(screen::DrawTextInObject("aaaaaa aaaaaa aaaaaa aaaaaa aaaaaa aaaaaa", 4004, 1, 0),
              60);
    runtime::ClearActiveForm();
    EXPECT_EQ(screen::DrawTextInObject("x", 4004, 1, 0), 0);
}

}  // namespace
