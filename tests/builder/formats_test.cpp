// The data builder's file formats: "frm.rr", "bmps", frame tables, scrambled PNGs.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder.h"
#include "screen/scramble_table.h"

namespace {

using builder::FormLayout;
using builder::ObjectLayout;
using builder::Rect;

// Writes each value low byte first, as the builder's files store words: 1500 (0x05DC) becomes DC
// 05. The casts keep 16 bits, so a negative number must be compared with its two's complement
// form, and anything above 0xFFFF would lose its upper bits without notice.
std::vector<uint8_t> Le16(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    return out;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// The expected file is put together by hand rather than decoded, so a field that moves, changes
// width or gets a nonzero filler fails here. A form's objects follow its record directly, before
// the next form's record.
TEST(FormFile, SmallFormGivesExactBytes) {
    FormLayout form;
    form.id = 1500;
    form.attributes = 0x0100;
    form.bounds = Rect{0, 200, 240, 120};
    form.defaultResult = 1514;
    form.helpId = 1600;
    ObjectLayout field;
    field.id = 1230;
    field.kind = builder::KindField;
    field.attributes = 0;
    field.rect = Rect{48, 91, 122, 18};
    ObjectLayout control;
    control.id = 1513;
    control.kind = builder::KindControl;
    control.controlKind = 5;
    control.attributes = 0x09;
    control.rect = Rect{-3, 254, 88, 28};
    form.objects = {field, control};

    std::vector<uint8_t> expected = Le16({2});  // form count
    // Form record: id, attributes, 0, x, y, w, h, 0, handler(2 words), 0, default,
    // help, reserved, object count, 0, object table (2 words), title (2 words).
    Append(expected,
           Le16({1500, 0x0100, 0, 0, 200, 240, 120, 0, 0, 0, 0, 1514, 1600, 0, 2, 0, 0, 0, 0, 0}));
    // Field: entry (kind 0, 0, 0), then 48 bytes.
    Append(expected, Le16({0, 0, 0, 0, 0, 0}));
    // These eight words, the four attribute bytes, the two reference words and the 24 zeros make
    // up the 48 bytes: 16 + 4 + 4 + 24.
    Append(expected, Le16({1230, 48, 91, 122, 18, 0, 0, 0}));
    Append(expected, {0, 0, 0, 0});  // attributes, 3 reserved
    Append(expected, Le16({0, 0}));  // text box reference
    expected.insert(expected.end(), 24, 0);
    // Control: entry (kind 1), then 32 bytes with its ControlKind.
    Append(expected, Le16({1, 0, 0, 0, 0, 0}));
    // The control's x of -3 is stored as 0xFFFD, so coordinates left of the form survive as signed
    // words. The control's body is shorter than a field's: 16 + 4 + 4 + 8 = 32 bytes.
    Append(expected, Le16({1513, 0xFFFD, 254, 88, 28, 0, 0, 0}));
    Append(expected, {0x09, 0, 0, 0});
    Append(expected, Le16({5, 0}));
    expected.insert(expected.end(), 8, 0);
    // A second form without objects is one bare 40-byte record.
    FormLayout empty;
    // Only the id is set, so the 240 by 320 in the expected record is what a layout gets when no
    // bounds are given.
    empty.id = 2000;
    Append(expected, Le16({2000, 0, 0, 0, 0, 240, 320, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    EXPECT_EQ(builder::EncodeForms({form, empty}), expected);
    EXPECT_EQ(expected.size(), 2u + 40 + 12 + 48 + 12 + 32 + 40);
}

TEST(FormText, ParsesEverySetting) {
    const char* text =
        "# comment line\n"
        "form 1400 \"Main menu\" help 1400 default 7 attributes 0x0004 bounds 0 10 240 300\n"
        "\n"
        "control 1401 45 52 150 30 \"Continue # not a comment\" hidden label \"Go \\\"on\\\"\"\n"
        "control 1402 45 88 150 30 kind 5   # trailing comment\n"
        "field 1230 48 91 122 18 attributes 9\n";
    FormLayout form;
    std::string error;
    // Must stop the test on failure, since the checks below index into the parsed objects.
    ASSERT_TRUE(builder::ParseForm(text, form, error)) << error;
    EXPECT_EQ(form.id, 1400);
    EXPECT_EQ(form.name, "Main menu");
    EXPECT_EQ(form.helpId, 1400);
    EXPECT_EQ(form.defaultResult, 7);
    EXPECT_EQ(form.attributes, 4);
    EXPECT_EQ(form.bounds.y, 10);
    EXPECT_EQ(form.bounds.h, 300);
    ASSERT_EQ(form.objects.size(), 3u);
    // The word "hidden" leaves the usable bit out; control 1402, written without it, gets
    // AttrUsable by default.
    EXPECT_EQ(form.objects[0].attributes, 0);
    // A # inside quotes is part of the name, while the one after "kind 5" starts a comment. In the
    // label, \" stands for a plain quote.
    EXPECT_EQ(form.objects[0].name, "Continue # not a comment");
    EXPECT_EQ(form.objects[0].label, "Go \"on\"");
    EXPECT_EQ(form.objects[1].controlKind, 5u);
    EXPECT_EQ(form.objects[1].attributes, builder::AttrUsable);
    EXPECT_EQ(form.objects[2].kind, builder::KindField);
    EXPECT_EQ(form.objects[2].attributes, 9);
    // Find returns the address of the element held in the form, not of a copy, and null for an id
    // the form lacks.
    EXPECT_EQ(form.Find(1402), &form.objects[1]);
    EXPECT_EQ(form.Find(1499), nullptr);
}

TEST(FormText, RejectsMalformedSources) {
    struct Case {
        const char* text;
        const char* expectedInError;
    };
    // Each source breaks one rule, several of them by the smallest step. With default bounds of
    // 240 by 320, x 200 plus width 41 ends at 241 and y 310 plus height 11 ends at 321, both one
    // too far. The id 70000 does not fit the 16-bit word that the form file gives it.
    const Case cases[] = {
        {"", "no form line"},
        {"control 1 0 0 1 1\n", "line 1"},
        {"form 1\nform 2\n", "line 2"},
        {"form 1\ncontrol 5 0 0 10 10\ncontrol 5 20 0 10 10\n", "used twice"},
        {"form 1\ncontrol 5 200 0 41 10\n", "outside"},
        {"form 1\ncontrol 5 0 310 10 11\n", "outside"},
        {"form 1\ncontrol 5 -1 0 10 10\n", "outside"},
        {"form 1\ncontrol 5 0 0 0 10\n", "needs id x y width height"},
        {"form 1\ncontrol 5 0 0 10\n", "needs id x y width height"},
        {"form 1\ncontrol 5 0 0 1x 10\n", "needs id x y width height"},
        {"form 1\nfield 5 0 0 10 10 kind 1\n", "only controls"},
        {"form 1\ncontrol 5 0 0 10 10 attributes 256\n", "0..255"},
        {"form 1\ncontrol 5 0 0 10 10 label plain\n", "quoted"},
        {"form 1\ncontrol 5 0 0 10 10 \"open\n", "unterminated"},
        {"form 1\ncontrol 5 0 0 10 10 colour 3\n", "unknown"},
        {"form 1\nbutton 5 0 0 10 10\n", "unknown line"},
        {"form 70000\n", "form needs an id"},
        {"form 1 help\n", "help needs a number"},
    };
    for (const Case& c : cases) {
        FormLayout form;
        std::string error;
        EXPECT_FALSE(builder::ParseForm(c.text, form, error)) << c.text;
        // Only a fragment of the message is compared, so its wording may change as long as the
        // fragment stays.
        EXPECT_NE(error.find(c.expectedInError), std::string::npos)
            << "source: " << c.text << "\nerror: " << error;
    }
}

TEST(BitmapIndex, EncodesNamesAndIdsInFileOrder) {
    std::vector<builder::BitmapIndexEntry> entries;
    std::string error;
    ASSERT_TRUE(
        builder::ParseBitmapIndex("# ids\n2050 53  # backdrop\n\n2020 126\n", entries, error))
        << error;
    // Entries keep the order of the source lines, not the order of ids: 2050 is written before
    // 2020.
    const std::vector<uint8_t> bytes = builder::EncodeBitmapIndex(entries);
    // After the two-byte count, each entry takes 52 bytes: a name filled up with zeros to 50, then
    // the id as a word. The second entry therefore starts at 54 and its id at 104.
    ASSERT_EQ(bytes.size(), 2u + 2 * 52);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[2])), "53");
    for (int i = 2; i < 50; ++i) EXPECT_EQ(bytes[2 + i], 0) << "padding byte " << i;
    // The shift binds tighter than the |, so this is low byte plus high byte times 256: 2 | 8 << 8
    // = 2050.
    EXPECT_EQ(bytes[52] | bytes[53] << 8, 2050);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[54])), "126");
    EXPECT_EQ(bytes[104] | bytes[105] << 8, 2020);
}

TEST(BitmapIndex, RejectsBadLines) {
    const char* bad[] = {
        "2020\n",              // no file number
        "2020 27 28\n",        // extra word
        "2020 26\n",           // below the cache's first slot
        "2020 127\n",          // beyond the cache's last slot
        "0 27\n",              // no such bitmap id
        "2020 27\n2021 27\n",  // one file for two bitmaps
        "2020 27\n2020 28\n",  // one bitmap twice
        "x 27\n",
    };
    for (const char* text : bad) {
        std::vector<builder::BitmapIndexEntry> entries;
        std::string error;
        EXPECT_FALSE(builder::ParseBitmapIndex(text, entries, error)) << text;
        // A refusal has to tell the user where it happened, so each message must mention the line.
        EXPECT_NE(error.find("line"), std::string::npos) << text;
    }
}

TEST(FrameTable, CountThenSignedAndUnsignedFields) {
    // The second frame shows the two kinds of field: x -2 is stored as 0xFFFE, while width 40000
    // is beyond a signed word and must be read back as unsigned.
    const std::vector<uint8_t> bytes =
        builder::EncodeFrameTable({Rect{1, 2, 3, 4}, Rect{-2, 300, 40000, 13}});
    std::vector<uint8_t> expected = Le16({2, 1, 2, 3, 4, 0xFFFE, 300, 40000, 13});
    EXPECT_EQ(bytes, expected);
    // An empty table is still a valid file, holding just the zero count.
    EXPECT_EQ(builder::EncodeFrameTable({}), Le16({0}));
}

TEST(SheetPacking, FramesStayApartAndInsideTheSheet) {
    std::vector<Rect> sizes;
    // Widths repeat every 5 frames and heights every 4, which mixes 20 different sizes so that
    // rows hold frames of unequal height.
    for (int i = 0; i < 30; ++i) sizes.push_back(Rect{0, 0, 40 + 7 * (i % 5), 20 + 3 * (i % 4)});
    sizes.push_back(Rect{0, 0, 600, 10});  // wider than a row: gets a row of its own
    int w = 0, h = 0;
    // The result must keep the order of the input, since a frame is found by its index; w and h
    // receive the sheet's size.
    const std::vector<Rect> placed = builder::PackSheet(sizes, w, h);
    ASSERT_EQ(placed.size(), sizes.size());
    for (size_t i = 0; i < placed.size(); ++i) {
        const Rect& a = placed[i];
        EXPECT_EQ(a.w, sizes[i].w);
        EXPECT_EQ(a.h, sizes[i].h);
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + a.w, w);
        EXPECT_LE(a.y + a.h, h);
        for (size_t j = 0; j < i; ++j) {
            const Rect& b = placed[j];
            // Frames may touch: one ending at x 40 and another starting at 40 count as apart.
            const bool apart =
                a.x >= b.x + b.w || b.x >= a.x + a.w || a.y >= b.y + b.h || b.y >= a.y + a.h;
            EXPECT_TRUE(apart) << "frames " << j << " and " << i << " overlap";
        }
    }
}

TEST(Scramble, IsItsOwnInverseAndStopsAt748) {
    // The lengths cover an empty file, one shorter than the table, both sides of its end, and one
    // well past it.
    for (size_t length : {size_t(0), size_t(10), size_t(747), size_t(748), size_t(2000)}) {
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; ++i) bytes[i] = uint8_t(i * 7 + 3);
        std::vector<uint8_t> scrambled = bytes;
        builder::Scramble(scrambled);
        for (size_t i = 0; i < length; ++i) {
            // From offset 748 on the key is 0, and XOR with 0 leaves the byte as it was. The same
            // XOR applied twice cancels out, so one function both scrambles and descrambles.
            const uint8_t key = i < 748 ? screen::ScrambleTable[i] : 0;
            ASSERT_EQ(scrambled[i], bytes[i] ^ key) << "length " << length << " offset " << i;
        }
        builder::Scramble(scrambled);
        EXPECT_EQ(scrambled, bytes);
    }
}

// Decodes a PNG from memory into 8-bit RGB.
bool DecodeRgb(const std::vector<uint8_t>& png, int& w, int& h, std::vector<uint8_t>& rgb) {
    png_image image;
    // libpng's simplified reader expects a zeroed struct with the version filled in before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return false;
    // The format has to be chosen after the header is read and before PNG_IMAGE_SIZE, which works
    // out the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    w = int(image.width);
    h = int(image.height);
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means rows without padding, so pixel i of a single row starts at rgb[3 *
    // i].
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST(ImageEncoding, AlphaBecomesMagentaOrOpaqueColour) {
    struct Case {
        double r, g, b, a;   // painted colour (straight alpha)
        uint8_t er, eg, eb;  // written pixel
    };
    const Case cases[] = {
        {0, 0, 0, 0, 255, 0, 255},         // transparent: key colour
        {1, 1, 1, 0.45, 255, 0, 255},      // under half alpha: key colour
        {1, 0.5, 0, 0.6, 255, 128, 0},     // over half: un-premultiplied, opaque
        {0.2, 0.4, 0.6, 1, 51, 102, 153},  // opaque unchanged
        {1, 0, 1, 1, 255, 0, 254},         // painted magenta stays visible
    };
    cairo_surface_t* s = builder::NewSurface(int(std::size(cases)), 1);
    cairo_t* cr = cairo_create(s);
    // SOURCE replaces the pixel, alpha included, instead of blending with what the surface held,
    // so each pixel has exactly its case's alpha.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (size_t i = 0; i < std::size(cases); ++i) {
        cairo_set_source_rgba(cr, cases[i].r, cases[i].g, cases[i].b, cases[i].a);
        cairo_rectangle(cr, double(i), 0, 1, 1);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    const std::vector<uint8_t> png = builder::EncodePng(s);
    cairo_surface_destroy(s);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeRgb(png, w, h, rgb));
    ASSERT_EQ(w, int(std::size(cases)));
    ASSERT_EQ(h, 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Red and green may be one off, because colour premultiplied by alpha is rounded to 8 bits
        // and then divided back. Blue must be exact: it alone tells the key colour (255) from
        // painted magenta (254).
        EXPECT_NEAR(rgb[3 * i], cases[i].er, 1) << "pixel " << i;
        EXPECT_NEAR(rgb[3 * i + 1], cases[i].eg, 1) << "pixel " << i;
        EXPECT_EQ(rgb[3 * i + 2], cases[i].eb) << "pixel " << i;
    }
}

TEST(ImageEncoding, ScrambledFileDescramblesToThePng) {
    cairo_surface_t* s = builder::NewSurface(64, 64);
    std::vector<uint8_t> png = builder::EncodePng(s);
    cairo_surface_destroy(s);
    // Guards the eight-byte signature comparison below against reading past a short result.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    std::vector<uint8_t> stored = png;
    builder::Scramble(stored);
    EXPECT_NE(std::memcmp(stored.data(), "\x89PNG", 4), 0);
    builder::Scramble(stored);
    EXPECT_EQ(stored, png);
}

TEST(Gzip, RoundTripsWithAFixedHeader) {
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i % 251);
    const std::vector<uint8_t> packed = builder::GzipBytes(data);
    // A gzip file has at least a 10-byte header and an 8-byte trailer.
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1F);
    EXPECT_EQ(packed[1], 0x8B);
    // Bytes 4 to 7 hold the modification time. A real time there would make two builds of the same
    // data differ.
    EXPECT_EQ(packed[4] | packed[5] | packed[6] | packed[7], 0) << "no time stamp";
    EXPECT_EQ(builder::GzipBytes(data), packed);

    z_stream stream{};
    // 31 is 15 for the largest window plus 16, which makes zlib accept a gzip wrapper only.
    ASSERT_EQ(inflateInit2(&stream, 31), Z_OK);
    // The 16 spare bytes let output that is too long show up in total_out instead of stopping at
    // the buffer's end. With Z_FINISH the whole result has to fit in one call.
    std::vector<uint8_t> unpacked(data.size() + 16);
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = uInt(packed.size());
    stream.next_out = unpacked.data();
    stream.avail_out = uInt(unpacked.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    unpacked.resize(stream.total_out);
    inflateEnd(&stream);
    EXPECT_EQ(unpacked, data);
}

// Numbers below 10 get a leading zero, and three-digit ones are not cut.
TEST(DataNames, TwoDigitsAtLeast) {
    EXPECT_EQ(builder::DataName(5), "05");
    EXPECT_EQ(builder::DataName(27), "27");
    EXPECT_EQ(builder::DataName(126), "126");
}

}  // namespace
