// The builder run on the repository's assets: the layouts every screen relies on, the
// bitmap index, the written data files, and the same bytes on every run.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "builder.h"

namespace {

namespace fs = std::filesystem;
using builder::Rect;

builder::Context AssetsOnly() {
    builder::Context ctx;
    ctx.assetsDir = QUILLOMAR_SOURCE_DIR "/assets";
    return ctx;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(Layouts, EveryScreenHasItsForm) {
    std::set<int> ids;
    for (const builder::FormLayout& f : builder::Layouts(AssetsOnly())) ids.insert(f.id);
    for (int id : {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 2000, 5900})
        EXPECT_TRUE(ids.count(id)) << "form " << id;
    const builder::FormLayout& app = builder::Layout(AssetsOnly(), 2000);
    EXPECT_TRUE(app.objects.empty());
    EXPECT_EQ(app.helpId, 0);
}

TEST(Layouts, ObjectsTheScreensUseExist) {
    struct Need {
        int form, first, last;
        bool field;
    };
    const Need needs[] = {
        {1000, 1006, 1027, false}, {1100, 1101, 1101, false}, {1200, 1201, 1212, false},
        {1200, 1216, 1220, false}, {1200, 1230, 1233, true},  {1200, 1240, 1243, false},
        {1300, 1301, 1303, false}, {1400, 1401, 1407, false}, {1500, 1501, 1501, false},
        {1500, 1511, 1511, false}, {1500, 1513, 1514, false}, {1800, 1801, 1803, false},
        {1800, 1805, 1805, false}, {5900, 5903, 5906, false},
    };
    const builder::Context ctx = AssetsOnly();
    for (const Need& need : needs) {
        const builder::FormLayout& form = builder::Layout(ctx, need.form);
        for (int id = need.first; id <= need.last; ++id) {
            const builder::ObjectLayout* o = form.Find(id);
            ASSERT_NE(o, nullptr) << "form " << need.form << " object " << id;
            EXPECT_EQ(o->kind, need.field ? builder::KindField : builder::KindControl)
                << "form " << need.form << " object " << id;
        }
    }
}

TEST(Layouts, FixedPlacesOfTheScreensHold) {
    const builder::Context ctx = AssetsOnly();
    // The on-screen keyboard owns the player setup from y 234 down.
    for (const builder::ObjectLayout& o : builder::Layout(ctx, 1200).objects)
        EXPECT_LE(o.rect.y + o.rect.h, 234) << "object " << o.id;
    // Continue is offered only while a game is in progress.
    EXPECT_EQ(builder::Layout(ctx, 1400).Find(1401)->attributes & builder::AttrUsable, 0);
    for (int id = 1402; id <= 1407; ++id)
        EXPECT_NE(builder::Layout(ctx, 1400).Find(id)->attributes & builder::AttrUsable, 0) << id;
    // The option sliders stand at fixed places; the buttons keep clear of them and the
    // panel holds them.
    const Rect sliders[] = {{87, 147, 64, 14}, {87, 193, 64, 14}};
    const Rect panel = builder::ObjectRect(ctx, 1500, 1501);
    for (const Rect& s : sliders) {
        EXPECT_TRUE(Inside(s, panel));
        for (int id : {1513, 1514}) EXPECT_FALSE(Overlap(s, builder::ObjectRect(ctx, 1500, id)));
    }
    // The tips viewer's widgets: nothing of the form covers them.
    const Rect widgets[] = {{10, 30, 200, 260}, {215, 30, 18, 260}};
    for (const builder::ObjectLayout& o : builder::Layout(ctx, 5900).objects)
        for (const Rect& w : widgets) EXPECT_FALSE(Overlap(o.rect, w)) << "object " << o.id;
    EXPECT_EQ(builder::Layout(ctx, 5900).Find(5904)->controlKind, 0u);
    EXPECT_EQ(builder::Layout(ctx, 5900).Find(5905)->controlKind, 5u);
    EXPECT_EQ(builder::Layout(ctx, 5900).Find(5906)->controlKind, 5u);
    // The hall of fame's rows (marks from (40, 116), 26 apart) lie on the backdrop.
    EXPECT_TRUE(Inside(Rect{40, 116, 164, 26 * 5 + 20}, builder::ObjectRect(ctx, 1300, 1301)));
}

TEST(Layouts, PlainButtonsOfAFormDoNotOverlap) {
    // The pen goes to the first usable object under it; two overlapping buttons would
    // make one of them unreachable. (Toggle pairs share a place on purpose, one shown.)
    for (const builder::FormLayout& form : builder::Layouts(AssetsOnly())) {
        std::vector<const builder::ObjectLayout*> buttons;
        for (const builder::ObjectLayout& o : form.objects)
            if (o.kind == builder::KindControl && (o.attributes & builder::AttrUsable))
                buttons.push_back(&o);
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(Overlap(buttons[i]->rect, buttons[j]->rect))
                    << "form " << form.id << ": " << buttons[j]->id << " and " << buttons[i]->id;
    }
}

TEST(BitmapIndexFile, ListsEveryIndexBitmapOutsideTheSheets) {
    const builder::Context ctx = AssetsOnly();
    std::vector<int> wanted = {2083, 2124, 2125, 2126, 2127, 2213, 2214, 2219, 4000};
    for (int id = 2020; id <= 2025; ++id) wanted.push_back(id);
    for (int id = 2030; id <= 2044; ++id) wanted.push_back(id);
    for (int id = 2049; id <= 2050; ++id) wanted.push_back(id);
    for (int id = 2084; id <= 2096; ++id) wanted.push_back(id);  // the hall's and statistics' faces
    for (int id : wanted) EXPECT_GE(builder::IndexFileNumber(ctx, id), 27) << "bitmap " << id;
    const int sheets[][2] = {{2051, 2082}, {2151, 2211}, {2001, 2007}, {2146, 2150}, {2128, 2141},
                             {2009, 2017}, {3084, 3127}, {2018, 2018}, {2122, 2122}};
    for (const builder::BitmapIndexEntry& e : builder::BitmapIndex(ctx))
        for (const auto& range : sheets)
            EXPECT_FALSE(e.id >= range[0] && e.id <= range[1])
                << "bitmap " << e.id << " is drawn from a sheet, the index never serves it";
}

// ---------------------------------------------------------------------------------

std::map<std::string, std::vector<uint8_t>> ReadTree(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    // Files below folders (the icons) by their path from dir.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(dir).string()] =
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A directory of this process's own: test cases run as parallel processes.
std::string OutputDir(const char* name) {
    return QUILLOMAR_TEST_OUTPUT "/builder/" + std::to_string(getpid()) + "-" + name;
}

// The build's data folder, which the build made with the same builder: read, not made
// again, by each test below (every test case is a process of its own). The files a game
// played from the build folder writes there, the build's stamp and the strategy table
// (the solver's) are not the builder's.
class BuiltData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ctx_.assetsDir = QUILLOMAR_SOURCE_DIR "/assets";
        ctx_.outDir = QUILLOMAR_DATA_DIR;
        files_ = ReadTree(ctx_.outDir);
        for (auto it = files_.begin(); it != files_.end();) {
            const std::string name = it->first;
            const std::string stem = name.substr(0, name.find('.'));
            const bool players = stem == "prefs" || stem == "prefsUns" || stem == "stats" ||
                                 stem == "levels" || stem == "89" || name == ".stamp" ||
                                 name == "strategy";
            it = players ? files_.erase(it) : std::next(it);
        }
    }

    static const std::vector<uint8_t>& File(const std::string& name) {
        static const std::vector<uint8_t> none;
        auto it = files_.find(name);
        return it == files_.end() ? none : it->second;
    }

    static std::vector<Rect> Frames(const std::string& name) {
        const std::vector<uint8_t>& d = File(name);
        std::vector<Rect> rects;
        if (d.size() < 2) return rects;
        const int n = int16_t(d[0] | d[1] << 8);
        EXPECT_EQ(d.size(), size_t(2 + 8 * n)) << name;
        for (int i = 0; i < n && size_t(10 + 8 * i) <= d.size(); ++i) {
            const uint8_t* p = &d[2 + 8 * i];
            rects.push_back(Rect{int16_t(p[0] | p[1] << 8), int16_t(p[2] | p[3] << 8),
                                 p[4] | p[5] << 8, p[6] | p[7] << 8});
        }
        return rects;
    }

    // Descrambles and decodes an image data file into RGB.
    static bool Image(const std::string& name, int& w, int& h, std::vector<uint8_t>& rgb) {
        std::vector<uint8_t> png = File(name);
        builder::Scramble(png);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
        image.format = PNG_FORMAT_RGB;
        w = int(image.width);
        h = int(image.height);
        rgb.assign(PNG_IMAGE_SIZE(image), 0);
        return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    }

    static builder::Context ctx_;
    static std::map<std::string, std::vector<uint8_t>> files_;
};

builder::Context BuiltData::ctx_;
std::map<std::string, std::vector<uint8_t>> BuiltData::files_;

TEST_F(BuiltData, ResourceFilesMatchTheSources) {
    EXPECT_EQ(File("frm.rr"), builder::EncodeForms(builder::Layouts(ctx_)));
    EXPECT_EQ(File("bmps"), builder::EncodeBitmapIndex(builder::BitmapIndex(ctx_)));
}

// Every step succeeds, and a run writes the same files, byte for byte, as the build's.
TEST_F(BuiltData, ARunWritesTheSameBytesAsTheBuild) {
    builder::Context again = ctx_;
    again.outDir = OutputDir("b");
    fs::remove_all(again.outDir);
    ASSERT_TRUE(builder::RunAllSteps(again));
    const auto second = ReadTree(again.outDir);
    fs::remove_all(again.outDir);
    ASSERT_EQ(second.size(), files_.size());
    for (const auto& [name, bytes] : files_) {
        auto it = second.find(name);
        ASSERT_NE(it, second.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }
}

TEST_F(BuiltData, CommonPicturesHaveTheirSizes) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    for (int id : {2021, 2022, 2023, 2024}) {
        ASSERT_TRUE(Image(builder::DataName(builder::IndexFileNumber(ctx_, id)), w, h, rgb));
        EXPECT_EQ(h, 30) << "alert icons are 30 pixels high";
    }
    ASSERT_TRUE(Image("16", w, h, rgb));
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 320);
    // The alert skin also frames the full-screen tips form: background and side bars
    // reach the screen's bottom from any form top.
    for (int id : {2036, 2030}) {
        ASSERT_TRUE(Image(builder::DataName(builder::IndexFileNumber(ctx_, id)), w, h, rgb));
        EXPECT_EQ(h, 320) << "bitmap " << id;
    }
}

TEST_F(BuiltData, EveryIndexedBitmapIsAnImage) {
    // A name in "bmps" without its picture would leave that bitmap undrawn in the game.
    for (const builder::BitmapIndexEntry& e : builder::BitmapIndex(ctx_)) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        EXPECT_TRUE(Image(builder::DataName(e.fileNumber), w, h, rgb))
            << "bitmap " << e.id << " (file " << e.fileNumber << ")";
    }
}

TEST_F(BuiltData, SheetsHoldOneFrameForEveryIdAndFitTheirButtons) {
    struct Sheet {
        int table, image, frames;
        int form;
        std::vector<int> buttons;  // frame 2i and 2i+1 are button i's faces
    };
    const Sheet sheets[] = {
        {10, 11, 14, 1400, {1401, 1402, 1403, 1404, 1405, 1406, 1407}},
        {12, 13, 9, 1800, {1801, 1802, 1803}},
        {8, 9, 5, 1500, {1513, 1514}},
    };
    for (const Sheet& s : sheets) {
        const std::vector<Rect> frames = Frames(builder::DataName(s.table));
        ASSERT_EQ(int(frames.size()), s.frames) << "table " << s.table;
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(Image(builder::DataName(s.image), w, h, rgb));
        for (const Rect& f : frames) EXPECT_TRUE(Inside(f, Rect{0, 0, w, h}));
        for (size_t i = 0; i < s.buttons.size(); ++i) {
            const Rect r = builder::ObjectRect(ctx_, s.form, s.buttons[i]);
            for (int face = 0; face < 2; ++face) {
                EXPECT_EQ(frames[2 * i + face].w, r.w) << "button " << s.buttons[i];
                EXPECT_EQ(frames[2 * i + face].h, r.h) << "button " << s.buttons[i];
            }
        }
    }
    // Bitmaps placed at an object's corner cover that object.
    EXPECT_EQ(Frames("08")[4].w, builder::ObjectRect(ctx_, 1500, 1501).w);
    EXPECT_EQ(Frames("12")[8].h, builder::ObjectRect(ctx_, 1800, 1805).h);
}

// A name is at most seven characters; seven of the widest still fit the 57 pixels the
// results give a name (and run at most a pixel or two into the hall of fame's marks).
TEST_F(BuiltData, SevenOfTheWidestLettersFitANamePlace) {
    const std::vector<Rect> glyphs = Frames("14");
    ASSERT_EQ(glyphs.size(), 256u);
    int widest = 0;
    for (int code = 0x20; code < 256; ++code) widest = std::max(widest, int(glyphs[code].w));
    EXPECT_LE(7 * widest, 57);
}

TEST_F(BuiltData, BitmapFontCoversEveryCode) {
    const std::vector<Rect> glyphs = Frames("14");
    ASSERT_EQ(glyphs.size(), 256u);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(Image("15", w, h, rgb));
    // The sheet's transparent colour is its top-left pixel, which no glyph may use.
    const uint8_t key[3] = {rgb[0], rgb[1], rgb[2]};
    for (int code = 0; code < 256; ++code) {
        const Rect& g = glyphs[code];
        EXPECT_EQ(g.h, builder::FontLineHeight) << "code " << code;
        EXPECT_TRUE(Inside(g, Rect{0, 0, w, h})) << "code " << code;
        EXPECT_FALSE(g.w > 0 && Inside(Rect{0, 0, 1, 1}, g)) << "code " << code;
        const bool printable = builder::FontCodeToUnicode(code) != 0;
        if (code == '\t' || printable) {
            EXPECT_GT(g.w, 0) << "code " << code;
        } else {
            EXPECT_EQ(g.w, 0) << "code " << code;
        }
        int ink = 0;
        for (int y = g.y; y < g.y + g.h; ++y)
            for (int x = g.x; x < g.x + g.w; ++x)
                ink += std::memcmp(&rgb[3 * (size_t(y) * w + x)], key, 3) != 0;
        const bool blank = !printable || code == ' ' || code == 0xA0 || code == 0xAD;
        if (!blank) {
            EXPECT_GT(ink, 0) << "code " << code << " draws nothing";
        }
    }
    // Letters of both alphabets: Latin 'A' and Cyrillic 'A' (0xC0), 'ya' (0xFF).
    EXPECT_EQ(builder::FontCodeToUnicode('A'), 0x41u);
    EXPECT_EQ(builder::FontCodeToUnicode(0xC0), 0x410u);
    EXPECT_EQ(builder::FontCodeToUnicode(0xFF), 0x44Fu);
    EXPECT_EQ(builder::FontCodeToUnicode(0xA8), 0x401u);
    EXPECT_EQ(builder::FontCodeToUnicode(0xB9), 0x2116u);
}

TEST_F(BuiltData, TextButtonFacesCoverTheWidestButton) {
    for (const char* name : {"68", "69"}) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(Image(name, w, h, rgb)) << name;
        EXPECT_GE(w, 238) << name;
        EXPECT_EQ(h, 18) << name;
        for (size_t i = 0; i < rgb.size(); i += 3)
            ASSERT_FALSE(rgb[i] == 255 && rgb[i + 1] == 0 && rgb[i + 2] == 255)
                << name << ": a face has no transparent holes";
    }
}

}  // namespace
