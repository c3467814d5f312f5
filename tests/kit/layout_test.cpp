// Layout of the rich-text view: wrapping, words across styles, alignment and height.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "kit/kit_fixture.h"
#include "kit/rich_text.h"

namespace {

// Lays out short RTF texts and checks where the pieces land, using one view that belongs to each
// test. Lay loads a text into the view and returns its layout for a width, 200 unless told
// otherwise. The view keeps the text, so its height can be asked for afterwards at any width.
// Exact pixel positions depend on the font, so the checks compare pieces with each other or use
// ranges.
class Layout : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(kittest::UseSystemFont()); }
    const kit::RichText::Layout& Lay(const std::string& rtf, int width = 200) {
        view_.LoadRtf(rtf.data(), rtf.size());
        return view_.LayOut(width);
    }
    kit::RichText view_{nullptr, 0, 0, 200, 260};
};

TEST_F(Layout, WrapsWithinTheWidth) {
    const auto& layout = Lay("{\\rtf1 " + std::string(60, 'a') + " " + "word " + "more words " +
                             std::string(20, 'b') + "}");
    ASSERT_FALSE(layout.pieces.empty());
    int lines = 0;
    int lastY = -1;
    for (const auto& piece : layout.pieces) {
        EXPECT_GE(piece.x, 0);
        EXPECT_LE(piece.x, 200);
        // Lines are counted by changes of y from one piece to the next; -1 makes the first piece
        // count as a line.
        if (piece.y != lastY) ++lines;
        lastY = piece.y;
    }
    EXPECT_GE(lines, 3);  // the long word alone is cut over two lines
}

TEST_F(Layout, AWordInTwoStylesStaysOnOneLine) {
    // "xxxx...game" then "." in another style: the dot must not start a line of its own
    std::string filler;
    // The filler grows from 3 to 120 characters, so the styled word and its dot meet the right
    // edge at many different places.
    for (int i = 0; i < 40; ++i) {
        filler += "ab ";
        const auto& layout = Lay("{\\rtf1 " + filler + "{\\b game}.}");
        const auto& pieces = layout.pieces;
        ASSERT_GE(pieces.size(), 2u);
        const auto& dot = pieces.back();
        const auto& word = pieces[pieces.size() - 2];
        ASSERT_EQ(dot.text, U".");
        EXPECT_EQ(word.text, U"game");
        // The baseline is compared, not y, because the tops of pieces in different styles may
        // differ on one line.
        EXPECT_EQ(dot.baseline, word.baseline) << filler.size();
        EXPECT_GT(dot.x, word.x);
    }
}

TEST_F(Layout, AlignmentPlacesShortLines) {
    const struct {
        const char* rtf;
        int minX;
        int maxX;
    } cases[] = {
        {"{\\rtf1\\ql Hi}", 0, 10}, {"{\\rtf1\\qc Hi}", 80, 110}, {"{\\rtf1\\qr Hi}", 170, 200}};
    for (const auto& c : cases) {
        const auto& layout = Lay(c.rtf);
        ASSERT_EQ(layout.pieces.size(), 1u) << c.rtf;
        EXPECT_GE(layout.pieces[0].x, c.minX) << c.rtf;
        EXPECT_LE(layout.pieces[0].x, c.maxX) << c.rtf;
    }
}

TEST_F(Layout, HeightGrowsWithParagraphsAndSizes) {
    // Nothing has been loaded yet, and an empty view must have no height.
    int empty = view_.GetDocumentHeight(200);
    EXPECT_EQ(empty, 0);
    // The comma operator loads the text first and then measures it; only the height is kept.
    int one = (Lay("{\\rtf1 a}"), view_.GetDocumentHeight(200));
    int two = (Lay("{\\rtf1 a\\par b}"), view_.GetDocumentHeight(200));
    int blank = (Lay("{\\rtf1 a\\par\\par b}"), view_.GetDocumentHeight(200));
    int big = (Lay("{\\rtf1\\fs48 a}"), view_.GetDocumentHeight(200));
    EXPECT_GT(one, 0);
    EXPECT_GT(two, one);
    EXPECT_GT(blank, two);
    EXPECT_GT(big, one);
    // narrower means taller
    std::string text = "{\\rtf1 " + std::string(200, 'x') + "}";
    int wide = (Lay(text, 200), view_.GetDocumentHeight(200));
    // Nothing is reloaded here: the same text is measured again at half the width.
    int narrow = view_.GetDocumentHeight(100);
    EXPECT_GT(narrow, wide);
}

}  // namespace
