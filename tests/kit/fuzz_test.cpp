// Thousands of mutated and random documents through the rich-text reader, the layout and
// the tips reader. Each input sits in a buffer of exactly its size, so the sanitizer build
// catches any read past it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_fixture.h"
#include "kit/rich_text.h"
#include "kit/rtf.h"
#include "screens/tips.h"

namespace {

// Feeds damaged input to three readers and checks what must hold whatever the bytes are. Seeds
// supplies well-formed documents, Mutate damages copies of them, and Random builds input from
// tokens and raw bytes. Exact then moves each in-memory input to its own heap block before a
// reader sees it. Each test starts its generator from a fixed number, and that one generator
// drives every choice in the test. A failure therefore repeats on the next run, but adding or
// removing a single rng() call changes all the inputs after it.
const char* const kTokens[] = {"{",        "}",          "\\",
                               "\\'",      "\\'c",       "\\'zz",
                               "\\u",      "\\u-",       "\\u99999999999 ",
                               "\\uc9 ",   "\\uc0",      "\\bin",
                               "\\bin5 ",  "\\bin-3 ",   "\\*",
                               "{\\*\\x ", "{\\fonttbl", "{\\colortbl;",
                               "\\red300", "\\cf-2",     "\\cf99",
                               "\\fs-5",   "\\fs99999",  "\\par",
                               "\\line",   "\\tab",      "\\b",
                               "\\i0",     "\\qc",       "\\pard",
                               "\\\n",     ";",          " ",
                               "\xC0",     "\xFF",       "\0"};

// Makes one to eight edits, each on the result of the one before. The position runs from 0 to the
// size inclusive, so an insert can also append. For ten bytes and position 10, the flip wraps to
// byte 0, the cut keeps everything, and the delete and repeat cases do nothing.
std::string Mutate(const std::string& seed, std::mt19937& rng) {
    std::string s = seed;
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 5) {
            case 0:  // flip a byte
                if (!s.empty()) s[at % s.size()] = static_cast<char>(rng());
                break;
            case 1:  // insert a token
                s.insert(at, kTokens[rng() % std::size(kTokens)]);
                break;
            case 2:  // cut the tail
                s.resize(at);
                break;
            case 3:  // delete a stretch
                // The count may be 0 or run past the end; erase and substr both stop at the end of
                // the string, so no clamp is needed here or in the repeat case.
                if (at < s.size()) s.erase(at, rng() % 16);
                break;
            default:  // repeat a stretch
                if (at < s.size()) s.insert(at, s.substr(at, rng() % 32));
                break;
        }
    }
    return s;
}

// Half the results start with an RTF header, so they have a chance of getting past a check of the
// opening. Up to 199 steps follow, about one in three a token and the others one raw byte.
std::string Random(std::mt19937& rng) {
    std::string s = rng() % 2 ? "{\\rtf1 " : "";
    int n = static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) {
        if (rng() % 3 == 0) {
            s += kTokens[rng() % std::size(kTokens)];
        } else {
            s.push_back(static_cast<char>(rng()));
        }
    }
    return s;
}

// The input in a heap block of exactly its size.
std::unique_ptr<char[]> Exact(const std::string& s) {
    // An empty input gets a block of one unset byte, while the callers still pass length 0.
    std::unique_ptr<char[]> block(new char[s.size() == 0 ? 1 : s.size()]);
    std::copy(s.begin(), s.end(), block.get());
    return block;
}

// Help texts that can't be read are skipped. The document written out at the end is always added,
// so the list is never empty and the callers' `% seeds.size()` never divides by zero.
std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    for (int n = 21; n <= 25; ++n) {
        std::string text =
            kittest::ReadAsset(("assets/tips/" + std::to_string(n) + ".rtf").c_str());
        if (!text.empty()) seeds.push_back(text);
    }
    // Brings a colour table, a colour choice, a Unicode character with its fallback, a hex byte
    // and a binary run together in one short text, so a few edits can upset any of them.
    seeds.push_back("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf1\\u1046?\\'c0\\bin2 ab}");
    return seeds;
}

TEST(Fuzz, RichTextReaderTakesAnything) {
    std::mt19937 rng(12345);
    std::vector<std::string> seeds = Seeds();
    ASSERT_FALSE(seeds.empty());
    for (int i = 0; i < 4000; ++i) {
        // One input in four is random, which gives 1000 random and 3000 mutated documents.
        std::string input = i % 4 == 0 ? Random(rng) : Mutate(seeds[rng() % seeds.size()], rng);
        auto block = Exact(input);
        kit::rtf::Document doc;
        bool ok = kit::rtf::Parse(block.get(), input.size(), &doc);
        if (!ok) {
            // A refused document must leave no half-read paragraphs behind; the loop below then
            // has nothing to visit.
            EXPECT_TRUE(doc.paragraphs.empty());
        }
        for (const auto& p : doc.paragraphs) {
            for (const auto& run : p.runs) {
                // Sizes are in half points, so the permitted range is 4 to 72 points. Tokens such
                // as \fs-5 and \fs99999 ask for sizes outside it, and the parser has to bring them
                // back within it.
                EXPECT_GE(run.style.halfPoints, 8);
                EXPECT_LE(run.style.halfPoints, 144);
            }
        }
    }
}

TEST(Fuzz, LayoutAndDrawingTakeAnything) {
    ASSERT_TRUE(kittest::UseSystemFont());
    kit::Widget* root = kit::CreateRootWidget();
    kit::RichText view(root, 10, 30, 200, 260);
    view.SetBackgroundColour(kit::Colour{255, 255, 255, 255});
    SDL_Surface* screen = kittest::MakeScreen(0, 0, 0);
    std::mt19937 rng(777);
    std::vector<std::string> seeds = Seeds();
    for (int i = 0; i < 300; ++i) {
        std::string input = Mutate(seeds[rng() % seeds.size()], rng);
        auto block = Exact(input);
        view.LoadRtf(block.get(), input.size());
        int height = view.GetDocumentHeight(view.Width());
        EXPECT_GE(height, 0);
        // Offsets run from -100 to height + 199, so the view is also drawn scrolled above its
        // start and past its end: a height of 50 gives -100 to 249. The cast comes before the
        // subtraction because the generator's type is unsigned and would wrap below zero.
        view.SetOffset(static_cast<double>(rng() % (height + 300)) - 100);
        view.Draw(screen, 10, 30);
    }
    SDL_FreeSurface(screen);
}

TEST(Fuzz, TipsReaderTakesAnything) {
    std::mt19937 rng(4242);
    for (int i = 0; i < 3000; ++i) {
        std::string input;
        int n = static_cast<int>(rng() % 64);
        for (int k = 0; k < n; ++k) input.push_back(static_cast<char>(rng()));
        if (i % 2 == 0 && input.size() >= 4) input[3] = 0;  // plausible lengths too
        auto block = Exact(input);
        std::vector<char> text;
        if (screens::ParseTipsData(reinterpret_cast<const uint8_t*>(block.get()), input.size(),
                                   &text)) {
            // The text follows a four-byte prefix, so an input of 20 bytes can yield at most 16
            // bytes of text, whatever length the prefix claims.
            EXPECT_LE(text.size() + 4, input.size());
        } else {
            EXPECT_TRUE(text.empty());
        }
    }
    // whole files: gzip streams with damaged lengths and bodies, and raw junk
    std::string path = std::string(::testing::TempDir()) + "/kit_fuzz_tips";
    // The passes rotate through three kinds of file: plain bytes, an intact gzip stream and a gzip
    // stream with one byte overwritten. All use the same path, and "wb" empties it each time.
    for (int i = 0; i < 60; ++i) {
        std::string body = Mutate("\x10\x00\x00\x00{\\rtf1 Roll the dice}", rng);
        if (i % 3 == 0) {
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(body.data(), 1, body.size(), f);
            std::fclose(f);
        } else {
            gzFile f = gzopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            gzwrite(f, body.data(), static_cast<unsigned>(body.size()));
            gzclose(f);
            if (i % 3 == 2) {  // damage the compressed stream itself
                FILE* raw = std::fopen(path.c_str(), "r+b");
                // Offsets 12 to 19 lie beyond the ten-byte gzip header, so the file is still
                // recognised as gzip and the damage shows up only while it is being unpacked or
                // checked.
                std::fseek(raw, 12 + static_cast<long>(rng() % 8), SEEK_SET);
                std::fputc(static_cast<int>(rng() & 0xFF), raw);
                std::fclose(raw);
            }
        }
        std::vector<char> text;
        screens::ReadTipsFile(path.c_str(), &text);
        // The reader may accept or refuse the file, so its result isn't checked; the text must
        // stay within 1 MiB either way.
        EXPECT_LE(text.size(), 1u << 20);
    }
}

}  // namespace
