// Image files: descrambling at the table's boundary, palettes and transparency, the error
// lines, and frame tables read robustly.
#include "screen/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <png.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "screen/fixture.h"
#include "screen/scramble_table.h"

namespace {

using screen_test::Rgb;

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { screen_test::ResetState(); }
    std::string Path(const std::string& name) { return screen_test::Environment::DataDir() + name; }
};

TEST_F(ImageTest, DescrambleTouchesOnlyBytesBelowTheTableLength) {
    struct Case {
        long position;
        size_t length;
        size_t changed;  // leading bytes of the buffer that change
    };
    const Case cases[] = {
        {0, 10, 10},  {700, 100, 48}, {740, 8, 8},   {747, 4, 1},
        {748, 16, 0}, {749, 16, 0},   {0, 748, 748}, {5000, 8, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(c.length, 0);
        screen::Descramble(buffer.data(), buffer.size(), c.position);
        for (size_t i = 0; i < c.length; ++i) {
            const uint8_t expected =
                i < c.changed ? screen::ScrambleTable[size_t(c.position) + i] : 0;
            ASSERT_EQ(buffer[i], expected) << "position " << c.position << " byte " << i;
        }
    }
}

// Each PNG is stored scrambled, read through the descrambling read function and must
// come back pixel for pixel: a tiny file lies wholly under the table's length, a noisy
// one is read in pieces that start before, across and after it.
TEST_F(ImageTest, ScrambledFilesOfAnyLengthDecodeExactly) {
    std::mt19937 random(7);
    struct Case {
        const char* name;
        int w, h;
        bool noisy;
        bool interlaced = false;
    };
    const Case cases[] = {
        {"tiny", 3, 2, false}, {"noisy", 64, 48, true}, {"interlaced", 64, 48, true, true}};
    for (const Case& c : cases) {
        std::vector<Rgb> pixels;
        for (int i = 0; i < c.w * c.h; ++i) {
            pixels.push_back(c.noisy ? Rgb{uint8_t(random()), uint8_t(random()), uint8_t(random())}
                                     : Rgb{uint8_t(i * 30), 40, 90});
        }
        std::vector<uint8_t> png = screen_test::EncodeRgbPng(
            c.w, c.h, [&](int x, int y) { return pixels[size_t(y * c.w + x)]; }, c.interlaced);
        if (c.noisy) {
            ASSERT_GT(png.size(), 748u * 4);
        } else {
            ASSERT_LT(png.size(), 748u);
        }
        screen_test::WriteScrambled(Path(c.name), png);
        SDL_Surface* image = screen::LoadImage(Path(c.name).c_str());
        ASSERT_NE(image, nullptr) << c.name;
        ASSERT_EQ(image->w, c.w);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                ASSERT_EQ(screen_test::PixelAt(image, x, y), pixels[size_t(y * c.w + x)])
                    << c.name << " at " << x << "," << y;
            }
        }
        SDL_FreeSurface(image);
    }
}

TEST_F(ImageTest, UnscrambledPngIsNotAnImage) {
    std::vector<uint8_t> png = screen_test::EncodeRgbPng(4, 4, [](int, int) {
        return Rgb{1, 2, 3};
    });
    screen_test::WriteBytes(Path("plain"), png);
    testing::internal::CaptureStderr();
    EXPECT_EQ(screen::LoadImage(Path("plain").c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't load " + Path("plain")),
              std::string::npos);
}

TEST_F(ImageTest, PaletteTransparencyChoosesAKeyOrExpands) {
    const std::vector<Rgb> palette = {{10, 10, 10}, {20, 200, 20}, {30, 30, 250}};
    auto index = [](int x, int) { return uint8_t(x % 3); };
    struct Case {
        std::vector<uint8_t> trns;
        bool keyed;  // decoded as 8-bit with a colour key
        uint32_t key;
        bool expanded;  // decoded to full colour instead
    };
    const Case cases[] = {
        {{255, 0, 255}, true, 1, false},  // one fully transparent entry: its index
        {{0, 0}, false, 0, true},         // a second one stops the walk
        {{255, 128}, false, 0, true},     // partial alpha stops it too
        {{255, 255}, false, 0, false},    // only opaque entries: no key at all
        {{}, false, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "palette" + std::to_string(n++);
        screen_test::WriteScrambled(Path(name),
                                    screen_test::EncodePalettePng(6, 2, palette, c.trns, index));
        SDL_RWops* stream = SDL_RWFromFile(Path(name).c_str(), "rb");
        SDL_Surface* decoded = screen::DecodePng(stream);
        SDL_RWclose(stream);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ((decoded->flags & SDL_SRCCOLORKEY) != 0, c.keyed) << name;
        if (c.keyed) {
            EXPECT_EQ(decoded->format->colorkey, c.key) << name;
        }
        EXPECT_EQ(decoded->format->BitsPerPixel, c.expanded ? 32 : 8) << name;
        if (!c.expanded) {
            EXPECT_EQ(decoded->format->palette->ncolors, 3) << name;
        }
        SDL_FreeSurface(decoded);

        // After loading, only magenta is transparent, and the colours are the palette's.
        SDL_Surface* image = screen::LoadImage(Path(name).c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->flags & SDL_SRCCOLORKEY);
        EXPECT_EQ(image->format->colorkey, SDL_MapRGB(image->format, 255, 0, 255));
        EXPECT_EQ(screen_test::PixelAt(image, 1, 0), palette[1]) << name;
        EXPECT_EQ(screen_test::PixelAt(image, 2, 1), palette[2]) << name;
        SDL_FreeSurface(image);
    }
}

TEST_F(ImageTest, GreyImagesGetAGreyRamp) {
    screen_test::WriteScrambled(
        Path("grey"), screen_test::EncodeGreyPng(4, 1, [](int x, int) { return uint8_t(x * 80); }));
    SDL_Surface* image = screen::LoadImage(Path("grey").c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(screen_test::PixelAt(image, 3, 0), (Rgb{240, 240, 240}));
    EXPECT_EQ(screen_test::PixelAt(image, 1, 0), (Rgb{80, 80, 80}));
    SDL_FreeSurface(image);
}

TEST_F(ImageTest, MissingAndTruncatedFilesFailQuietlyOnce) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(screen::LoadImage(Path("no-such-file").c_str()), nullptr);
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line.rfind("Couldn't load " + Path("no-such-file") + ": ", 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << "the line has no end of its own";
    EXPECT_EQ(screen::DecodePng(nullptr), nullptr);

    // Cut inside the pixel data: no crash, no read past the file; whatever was decoded.
    std::mt19937 random(3);
    std::vector<uint8_t> png = screen_test::EncodeRgbPng(40, 40, [&](int, int) {
        return Rgb{uint8_t(random()), uint8_t(random()), uint8_t(random())};
    });
    for (size_t cut : {size_t(20), size_t(600), png.size() / 2, png.size() - 12}) {
        std::vector<uint8_t> part(png.begin(), png.begin() + long(cut));
        screen_test::WriteScrambled(Path("cut"), part);
        testing::internal::CaptureStderr();
        SDL_Surface* image = screen::LoadImage(Path("cut").c_str());
        testing::internal::GetCapturedStderr();
        if (image) {
            EXPECT_EQ(image->w, 40);
            SDL_FreeSurface(image);
        }
    }
}

// A damaged image is refused with its one message on stderr (no line end of its own, as
// the shell's other lines follow it), or (damage the decoder
// cannot see, or pixel data cut short) it comes out at its full size; never anything
// read outside the file (the sanitizer build sees to that).
TEST_F(ImageTest, DamagedFilesNeverReadOutsideTheirData) {
    // Damage at every kind of place: signature, header sizes, palette, pixel data on
    // both sides of the scramble length, the end chunk.
    std::mt19937 random(11);
    const std::vector<uint8_t> palettePng = screen_test::EncodePalettePng(
        30, 30, {{1, 2, 3}, {4, 5, 6}}, {0}, [&](int x, int y) { return uint8_t((x ^ y) & 1); });
    const std::vector<uint8_t> rgbPng = screen_test::EncodeRgbPng(50, 50, [&](int, int) {
        return Rgb{uint8_t(random()), uint8_t(random()), uint8_t(random())};
    });
    const std::string path = Path("damaged");
    int refused = 0, loaded = 0;
    for (const std::vector<uint8_t>* png : {&palettePng, &rgbPng}) {
        const int side = png == &palettePng ? 30 : 50;
        for (int round = 0; round < 60; ++round) {
            SCOPED_TRACE(round);
            std::vector<uint8_t> damaged = *png;
            const size_t at = round < 30 ? size_t(round) : size_t(random()) % damaged.size();
            damaged[at] ^= uint8_t(1 + random() % 255);
            if (round % 3 == 0) damaged[size_t(random()) % damaged.size()] = 0xFF;
            screen_test::WriteScrambled(path, damaged);
            testing::internal::CaptureStderr();
            SDL_Surface* image = screen::LoadImage(path.c_str());
            std::string said = testing::internal::GetCapturedStderr();
            if (image == nullptr) {
                ++refused;
                EXPECT_EQ(said.rfind("Couldn't load " + path + ": ", 0), 0u) << said;
                EXPECT_EQ(said.find('\n'), std::string::npos) << said;
                EXPECT_GT(said.size(), ("Couldn't load " + path + ": ").size()) << "no reason given";
            } else {
                ++loaded;
                EXPECT_EQ(image->w, side);
                EXPECT_EQ(image->h, side);
                EXPECT_EQ(said, "");
                SDL_FreeSurface(image);
            }
        }
        screen_test::WriteScrambled(path, *png);
        SDL_Surface* intact = screen::LoadImage(path.c_str());
        ASSERT_NE(intact, nullptr);
        EXPECT_EQ(intact->w, side);
        SDL_FreeSurface(intact);
    }
    EXPECT_GT(refused, 30);  // the header and signature rounds at least
}

// A picture is at most 1024 x 1024 pixels: a file of a few kilobytes that claims more
// (its pixel data cut short, as a damaged file's would be) is refused before any
// surface is made for it, instead of loading at the size it claims.
TEST_F(ImageTest, PicturesOverAMillionPixelsAreRefused) {
    struct Case {
        int width, height;
        bool loads;
    };
    const Case cases[] = {{1024, 1024, true}, {1025, 1024, false}, {2000, 2000, false},
                          {4096, 300, false}};
    const std::string path = Path("large");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::vector<uint8_t> png =
            screen_test::EncodeGreyPng(c.width, c.height, [](int, int) { return uint8_t(0); });
        if (!c.loads) png.resize(png.size() / 2);
        ASSERT_LT(png.size(), size_t(20000)) << "a small file";
        screen_test::WriteScrambled(path, png);
        testing::internal::CaptureStderr();
        SDL_Surface* image = screen::LoadImage(path.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.loads) {
            ASSERT_NE(image, nullptr) << said;
            EXPECT_EQ(image->w, c.width);
            EXPECT_EQ(image->h, c.height);
            SDL_FreeSurface(image);
        } else {
            EXPECT_EQ(image, nullptr) << "loaded at " << image->w << " x " << image->h;
            EXPECT_EQ(said.rfind("Couldn't load " + path + ": ", 0), 0u) << said;
            if (image) SDL_FreeSurface(image);
        }
    }
}

TEST_F(ImageTest, FrameTablesHoldOnlyTheRecordsPresent) {
    const std::vector<screen::FrameRect> three = {{1, 2, 3, 4}, {-5, 6, 7, 8}, {9, 10, 11, 12}};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;  // written as is; empty name part = missing file
        int expected;
    };
    auto table = [&](int count, size_t records, size_t extraBytes) {
        std::vector<uint8_t> out = {uint8_t(count & 0xFF), uint8_t((count >> 8) & 0xFF)};
        for (size_t i = 0; i < records; ++i) {
            const screen::FrameRect& r = three[i];
            const uint16_t fields[4] = {uint16_t(r.x), uint16_t(r.y), r.w, r.h};
            for (uint16_t f : fields) {
                out.push_back(uint8_t(f & 0xFF));
                out.push_back(uint8_t(f >> 8));
            }
        }
        out.insert(out.end(), extraBytes, 0xEE);
        return out;
    };
    const Case cases[] = {
        {"whole", table(3, 3, 0), 3},
        {"short", table(3, 2, 5), 2},   // count says 3, two
                                        // records and a piece
        {"longer", table(2, 3, 0), 2},  // only as many as the count says
        {"negative", table(-4, 3, 0), 0},
        {"one-byte", {0x03}, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        screen_test::WriteBytes(Path(c.name), c.bytes);
        int count = -1;
        screen::FrameRect* rects = screen::LoadFrameTable(Path(c.name).c_str(), &count);
        EXPECT_EQ(count, c.expected) << c.name;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(rects[i].x, three[size_t(i)].x);
            EXPECT_EQ(rects[i].h, three[size_t(i)].h);
        }
        free(rects);

        screen::FrameRect buffer[8] = {};
        EXPECT_EQ(screen::ReadFrameTable(Path(c.name).c_str(), buffer, 8), c.expected) << c.name;
        EXPECT_EQ(screen::ReadFrameTable(Path(c.name).c_str(), buffer, 1), c.expected ? 1 : 0)
            << "never past the caller's buffer";
    }
    int count = -1;
    EXPECT_EQ(screen::LoadFrameTable(Path("missing-table").c_str(), &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(screen::ReadFrameTable(Path("missing-table").c_str(), nullptr, 0), 0);
}

}  // namespace
