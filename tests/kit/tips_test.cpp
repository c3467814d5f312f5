// The tips file reader, the help id table, and the scroll steps of the viewer.
#include "screens/tips.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/fonts.h"
#include "kit/kit.h"
#include "kit/kit_fixture.h"
#include "kit/rich_text.h"
#include "kit/rtf.h"
#include "kit/scroll_bar.h"
#include "runtime/event.h"

namespace {

// The length is passed apart from the text so that a case can state a wrong one. It is written low
// byte first: 9 becomes 09 00 00 00.
std::string LengthPrefixed(const std::string& text, uint32_t length) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return out + text;
}

std::string TempPath(const char* name) {
    // The process id keeps test runs of other build folders, at the same time, apart.
    return std::string(::testing::TempDir()) + "/kit_tips_" + std::to_string(getpid()) + "_" + name;
}

// A failed ASSERT leaves just this helper, not the test that called it, so the caller runs on and
// fails later at its own checks.
void WriteGzip(const std::string& path, const std::string& bytes) {
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(f);
}

// Writes the bytes with no compression, for plain files and for gzip streams that were damaged
// beforehand.
void WriteRaw(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(TipsFile, HelpIdsChooseTheirFile) {
    // Ids at both ends of the 16-bit range, 0 and 65535, are answered with file 21, the same as
    // 1400 and 1700, so a caller gets a file number even for an id with no text of its own.
    const struct {
        uint16_t helpId;
        int file;
    } cases[] = {{1000, 25}, {1001, 24}, {1200, 26}, {1300, 22}, {1400, 21},
                 {1500, 71}, {1600, 23}, {1700, 21}, {0, 21},    {65535, 21}};
    for (const auto& c : cases) EXPECT_EQ(screens::TipsFileNumber(c.helpId), c.file) << c.helpId;
}

TEST(TipsFile, ParsesLengthAndText) {
    // The stated length is an upper bound: extra content is cut off and short content is taken as
    // it is. A length of 0 is a valid empty text, whereas fewer than four bytes, or a length as
    // absurd as 0xFFFFFFFF, is a failure.
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        std::string text;
    } cases[] = {
        {"exact", LengthPrefixed("{\\rtf1 a}", 9), true, "{\\rtf1 a}"},
        {"longer_content_cut_to_length", LengthPrefixed("{\\rtf1 a}tail", 9), true, "{\\rtf1 a}"},
        {"short_content_read_as_far_as_it_goes", LengthPrefixed("{\\rtf", 9), true, "{\\rtf"},
        {"zero_length", LengthPrefixed("junk", 0), true, ""},
        {"no_length", std::string("\x05\x00", 2), false, ""},
        {"empty", std::string(), false, ""},
        {"absurd_length", LengthPrefixed("{\\rtf1 a}", 0xFFFFFFFFu), false, ""},
    };
    for (const auto& c : cases) {
        // The vector starts with an "x" in it, so a refusal that left the old content in place
        // would show up against the expected empty text.
        std::vector<char> text{'x'};
        bool ok = screens::ParseTipsData(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                         c.bytes.size(), &text);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(std::string(text.begin(), text.end()), c.text) << c.name;
    }
}

TEST(TipsFile, ReadsGzipAndSurvivesDamage) {
    std::string doc = "{\\rtf1 Roll the dice.\\par}";
    std::string good = TempPath("good");
    WriteGzip(good, LengthPrefixed(doc, static_cast<uint32_t>(doc.size())));
    std::vector<char> text;
    ASSERT_TRUE(screens::ReadTipsFile(good.c_str(), &text));
    EXPECT_EQ(std::string(text.begin(), text.end()), doc);

    // The same vector still holds the good text from the read above, so this also checks that a
    // failed read empties it.
    EXPECT_FALSE(screens::ReadTipsFile(TempPath("missing").c_str(), &text));
    EXPECT_TRUE(text.empty());

    std::string absurd = TempPath("absurd");
    // The file itself is sound gzip; it is the stated length of 0x7FFFFFFF that must be refused,
    // and the text emptied, although some content does follow.
    WriteGzip(absurd, LengthPrefixed(doc, 0x7FFFFFFFu));
    EXPECT_FALSE(screens::ReadTipsFile(absurd.c_str(), &text));
    EXPECT_TRUE(text.empty());

    // A stream cut in the middle gives at most what was stated, never more.
    std::string compressed;
    {
        std::string whole = TempPath("whole");
        std::string big(20000, 'a');
        WriteGzip(whole, LengthPrefixed(big, static_cast<uint32_t>(big.size())));
        FILE* f = std::fopen(whole.c_str(), "rb");
        // The buffer is larger than the 20004 bytes before compression, and a run of one letter
        // packs far smaller, so a single read takes in the whole file.
        char buf[65536];
        size_t n = std::fread(buf, 1, sizeof buf, f);
        std::fclose(f);
        compressed.assign(buf, n);
    }
    std::string cut = TempPath("cut");
    WriteRaw(cut, compressed.substr(0, compressed.size() / 2));
    // The result is left unchecked on purpose: a damaged stream may be refused or read in part.
    // What must hold is that the text does not grow past the 20000 bytes its length states.
    screens::ReadTipsFile(cut.c_str(), &text);
    EXPECT_LE(text.size(), 20000u);
    std::string flipped = compressed;
    // Starting at 12 leaves the ten-byte gzip header whole. With a damaged header zlib would hand
    // the file through as plain bytes, and the decompression would not be tried at all. From there
    // every seventh byte has its bits inverted.
    for (size_t i = 12; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(~flipped[i]);
    std::string bad = TempPath("flipped");
    WriteRaw(bad, flipped);
    screens::ReadTipsFile(bad.c_str(), &text);
    EXPECT_LE(text.size(), 20000u);
}

// Each paragraph is short enough to be one line, so the number of paragraphs sets the height. The
// space after \par ends the control word and does not become text.
std::string LongDocument(int paragraphs) {
    std::string doc = "{\\rtf1\\fs20 ";
    for (int i = 0; i < paragraphs; ++i) doc += "Line " + std::to_string(i) + "\\par ";
    return doc + "}";
}

runtime::Event KeyEvent(uint16_t code) {
    runtime::Event e{};
    e.kind = runtime::EvKeyDown;
    e.data.key.keyCode = code;
    return e;
}

TEST(TipsView, ScrollStepsMoveTheTextInEqualSteps) {
    ASSERT_TRUE(kittest::UseSystemFont());
    kit::CreateRootWidget();
    std::string doc = LongDocument(80);
    screens::LoadTipsWidgets(doc.data(), doc.size());
    kit::RichText* view = screens::TipsView();
    kit::ScrollBar* bar = screens::TipsScrollBar();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(bar, nullptr);
    int height = view->GetDocumentHeight(view->Width());
    // The document must be well over the view's height, or the key cases further down would run
    // into the end of the range.
    ASSERT_GT(height, 3 * view->Height());
    // One position of the bar for each line the text can move: a step is a line.
    const kit::RichText::Layout& layout = view->LayOut(view->Width());
    int line = 0;
    // Pieces on the first line share its y, so the first piece with a larger y gives the height of
    // one line. The loop leaves 0 when the text has a single line, which the check below catches.
    for (const auto& piece : layout.pieces) {
        if (piece.y > layout.pieces.front().y) {
            line = piece.y - layout.pieces.front().y;
            break;
        }
    }
    ASSERT_GT(line, 5);
    // The text may move 20 pixels further than its own end. The division rounds up so that the
    // last position reaches all of it: with an extent of 1000 and lines of 15, last is 1014 / 15 =
    // 67, and 67 lines cover 1005 pixels.
    const int extent = height - view->Height() + 20;
    const int last = (extent + line - 1) / line;
    EXPECT_EQ(bar->Lowest(), 0);
    EXPECT_EQ(bar->Highest(), last);
    // The multiplication comes before the whole-number division, and the cast to double after it,
    // so offsets are whole pixels. With 1000 and 67, position 1 is at 14, position 2 at 29 and
    // position 67 at exactly 1000.
    const auto offsetAt = [&](int value) { return static_cast<double>(extent * value / last); };
    for (int value : {1, 20, last, 7}) {
        bar->SetValue(value);
        EXPECT_EQ(view->GetOffset(), offsetAt(value)) << value;
        if (value > 0) {
            bar->SetValue(value - 1);
            // The bar now stands one position lower, so this is the distance between neighbours.
            // As last was rounded up, extent / last is at most a line, and dropping the fraction
            // makes a step a full line or one pixel less: 14 or 15 in the example.
            const double step = offsetAt(value) - view->GetOffset();
            EXPECT_LE(step, line) << value;
            EXPECT_GE(step, line - 1) << value;
        }
    }
    // the last position shows the end 20 pixels above the bottom
    bar->SetValue(last);
    EXPECT_EQ(view->GetOffset() + view->Height(), height + 20);

    // keys: up and down one step, held at both ends
    const uint16_t up = 273;
    const uint16_t down = 274;
    // Page Up / Down a page (the lines in view, less one), Home / End to the ends.
    const int page = view->Height() / line - 1;
    // Guarantees that a page down from 10 stays inside the range, so the case expecting 10 + page
    // is not cut short at the end.
    ASSERT_GT(last, 10 + page);
    const uint16_t pageUp = 280, pageDown = 281, home = 278, end = 279;
    const struct {
        int start;
        uint16_t key;
        int expected;
    } keys[] = {{0, up, 0},          {last, down, last},        {10, up, 9},
                {10, down, 11},      {10, 'x', 10},             {10, pageDown, 10 + page},
                {2, pageUp, 0},      {10 + page, pageUp, 10},   {10, home, 0},
                {10, end, last},     {last, pageDown, last}};
    for (const auto& k : keys) {
        // Every case sets its own starting position, so none depends on the one before. The key
        // counts as handled even at an end where the bar cannot move, as with up at 0.
        bar->SetValue(k.start);
        runtime::Event e = KeyEvent(k.key);
        // The scrolling keys are the tips' own; the others go on to the focus ring.
        EXPECT_EQ(screens::TipsHandler(e), k.key != 'x');
        EXPECT_EQ(bar->GetValue(), k.expected) << k.start << " key " << k.key;
        EXPECT_EQ(view->GetOffset(), offsetAt(k.expected));
    }

    // the mouse wheel over the text turns the scroll bar
    bar->SetValue(10);
    SDL_Event wheel{};
    // SDL 1.2 reports a turn of the wheel as a button press. This one goes through the widget
    // tree, at a point over the text and not over the bar, and must still move the bar by one.
    wheel.type = SDL_MOUSEBUTTONDOWN;
    wheel.button.type = SDL_MOUSEBUTTONDOWN;
    wheel.button.button = SDL_BUTTON_WHEELDOWN;
    wheel.button.x = 100;
    wheel.button.y = 100;
    kit::DispatchEvent(wheel);
    EXPECT_EQ(bar->GetValue(), 11);

    // a new text starts at the top
    bar->SetValue(40);
    std::string next = LongDocument(60);
    // The view and bar pointers were taken after the first load and are still used here, so a
    // later load has to refill the same widgets and not replace them.
    screens::LoadTipsWidgets(next.data(), next.size());
    EXPECT_EQ(bar->GetValue(), 0);
    EXPECT_EQ(view->GetOffset(), 0.0);

    // a text that fits does not move
    std::string shortDoc = "{\\rtf1 Short.}";
    screens::LoadTipsWidgets(shortDoc.data(), shortDoc.size());
    // Whatever the bar is asked to show, the offset must stay at 0, because there is nothing below
    // the view to reach.
    bar->SetValue(25);
    EXPECT_EQ(view->GetOffset(), 0.0);

    // an unreadable text leaves the view empty
    std::string junk = "not rich text at all";
    screens::LoadTipsWidgets(junk.data(), junk.size());
    // The earlier text must be gone as well: a refused document gives height 0, not the height of
    // the one shown before it. The null text below is treated in the same way.
    EXPECT_EQ(view->GetDocumentHeight(view->Width()), 0);
    bar->SetValue(30);
    EXPECT_EQ(view->GetOffset(), 0.0);
    screens::LoadTipsWidgets(nullptr, 0);
    EXPECT_EQ(view->GetDocumentHeight(view->Width()), 0);
}

}  // namespace

namespace {

// The data files as the builder wrote them: every help text reads and parses, and the
// kit's font loads as "my_font".
// A text that fits has nothing to scroll: the thumb stays, whatever the keys say.
TEST(TipsView, ATextThatFitsDoesNotScroll) {
    ASSERT_TRUE(kittest::UseSystemFont());
    kit::CreateRootWidget();
    std::string doc = LongDocument(3);
    screens::LoadTipsWidgets(doc.data(), doc.size());
    kit::ScrollBar* bar = screens::TipsScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Highest(), bar->Lowest());
    // Down, Page Down and End are the keys that would move forward; with lowest and highest equal,
    // each must leave both the bar and the text at 0.
    for (uint16_t key : {uint16_t(274), uint16_t(281), uint16_t(279)}) {
        runtime::Event e = KeyEvent(key);
        screens::TipsHandler(e);
        EXPECT_EQ(bar->GetValue(), 0) << key;
        EXPECT_EQ(screens::TipsView()->GetOffset(), 0.0) << key;
    }
}

TEST(KitData, HelpTextsAndFontLoad) {
    std::string dir = QUILLOMAR_DATA_DIR;
    std::vector<char> text;
    // The first file serves as the probe: without it the test is skipped, not failed. Once it can
    // be read, the others are required.
    if (!screens::ReadTipsFile((dir + "/21").c_str(), &text)) {
        GTEST_SKIP() << "no data files in " << dir;
    }
    for (int number = 21; number <= 25; ++number) {
        std::string path = dir + "/" + std::to_string(number);
        ASSERT_TRUE(screens::ReadTipsFile(path.c_str(), &text)) << path;
        kit::rtf::Document doc;
        EXPECT_TRUE(kit::rtf::Parse(text.data(), text.size(), &doc)) << path;
        // A damaged file could still parse into next to nothing, so a minimum number of paragraphs
        // is asked for too.
        EXPECT_GT(doc.paragraphs.size(), 3u) << path;
    }
    EXPECT_TRUE(kit::LoadFontFile((dir + "/70").c_str()));
    EXPECT_STREQ(kit::GetDefaultFontName(), "my_font");
    EXPECT_NE(kit::GetFont(12), nullptr);
    EXPECT_FALSE(kit::LoadFontFile((dir + "/no-such-file").c_str()));
}

}  // namespace

namespace {

TEST(KitFontFile, ReadsOnlyWholeFonts) {
    // A font has to be complete, unlike a tips text: 4 bytes where 12 are stated is a failure
    // here, while the tips reader takes what there is. A length of 0 is refused as well.
    const struct {
        const char* name;
        std::string bytes;
        bool gzip;
        bool ok;
    } cases[] = {
        {"whole", LengthPrefixed("0123456789ab", 12), true, true},
        {"raw_whole", LengthPrefixed("0123456789ab", 12), false,
         true},  // zlib reads plain files too
        {"short", LengthPrefixed("0123", 12), true, false},
        {"zero", LengthPrefixed("", 0), true, false},
        {"huge", LengthPrefixed("0123", 0xF0000000u), true, false},
        {"no_length", std::string("\x01", 1), true, false},
    };
    for (const auto& c : cases) {
        std::string path = TempPath(c.name);
        if (c.gzip) {
            WriteGzip(path, c.bytes);
        } else {
            WriteRaw(path, c.bytes);
        }
        // Starting from null and 0 lets the checks below require that a failed read hands out no
        // buffer and no size.
        uint8_t* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(kit::ReadFontData(path.c_str(), &data, &size), c.ok) << c.name;
        if (c.ok) {
            ASSERT_EQ(size, 12u) << c.name;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "0123456789ab");
        } else {
            EXPECT_EQ(data, nullptr) << c.name;
            EXPECT_EQ(size, 0u) << c.name;
        }
        // The buffer belongs to the caller and is released with free. After a failure the pointer
        // is null, which free accepts.
        std::free(data);
    }
    uint8_t* data = nullptr;
    size_t size = 0;
    EXPECT_FALSE(kit::ReadFontData(TempPath("nothing-here").c_str(), &data, &size));
}

}  // namespace
