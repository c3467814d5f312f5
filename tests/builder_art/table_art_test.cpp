// The game table's data files as the game reads them: the form layout, the dice strip,
// the button sheet and the table's index bitmaps.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "screen/scramble_table.h"
#include "support/program_run.h"

namespace {

// Reads the built data files into rectangles and RGB pixels and checks that layout, frame tables
// and pictures agree with one another. Byte readers take little-endian values out of whole-file
// strings; the form parser turns one form into a list of objects, which is parsed once and shared
// by the tests. Pictures are unscrambled before PNG decoding, and frame tables say which rectangle
// of a sheet holds each face. Loaders hand back empty results instead of failing, so a test has to
// assert a size or a count before it indexes pixels or frames.
const std::string DataDir = QUILLOMAR_DATA_DIR;

// Little-endian, so the bytes E8 03 give 1000. The casts keep a byte of 80 or more from being
// sign-extended where char is signed. There is no bounds check: the caller must know that at + 1
// lies inside the string.
int U16(const std::string& b, size_t at) {
    return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8);
}
// Reinterprets the same two bytes as signed, so FF FF is -1. Counts read this way can be negative,
// and the loops over them then do not run.
int S16(const std::string& b, size_t at) {
    return int16_t(U16(b, at));
}
// Low half first. The high half is widened to unsigned before the shift, so a set top bit cannot
// overflow a signed int.
uint32_t U32(const std::string& b, size_t at) {
    return uint32_t(U16(b, at)) | (uint32_t(U16(b, at + 2)) << 16);
}

// Half-open rectangle: x + w and y + h are the first column and row outside it. Contains accepts
// shared edges, while Overlaps is strict, so boxes that merely touch do not overlap. A box at x
// 122 with width 70 covers columns 122 to 191.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(const Box& o) const {
        return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
    }
    bool Overlaps(const Box& o) const {
        return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h;
    }
};

struct Object {
    int id = 0;
    uint32_t kind = 0;  // 0 field, 1 control
    Box box;
    // Bit 0 is the one the tests look at: set for objects that start usable, clear for hidden ones
    // and display cells.
    int attributes = 0;
    // Stays 0 for fields; the parser fills it in for controls alone.
    uint32_t controlKind = 0;
};

// The objects of one form of "frm.rr", in table order.
std::vector<Object> FormObjects(int formId) {
    // The file is a two-byte form count, then the forms one after another. A form is a 40-byte
    // header, with its id at 0 and its object count at 28, followed by its objects. Lengths vary,
    // so reaching a form means walking through all objects of the forms before it. A form holding
    // two controls takes 40 + 2 * (12 + 32) = 128 bytes.
    const std::string b = ReadFileBytes(DataDir + "/frm.rr");
    if (b.size() < 2) return {};
    const int count = S16(b, 0);
    size_t at = 2;
    for (int f = 0; f < count && at + 40 <= b.size(); ++f) {
        const int id = U16(b, at);
        const int objects = U16(b, at + 28);
        at += 40;
        std::vector<Object> out;
        for (int i = 0; i < objects && at + 12 <= b.size(); ++i) {
            Object o;
            o.kind = U32(b, at);
            at += 12;
            // Other kinds are passed over by their 12-byte header alone and leave no entry, so the
            // result can be shorter than the form's object count.
            if (o.kind > 1) continue;
            const size_t size = o.kind == 0 ? 48 : 32;
            // A body cut off by the end of the file drops the whole form, and the caller sees the
            // same empty list as for an unknown id.
            if (at + size > b.size()) return {};
            o.id = U16(b, at);
            o.box = Box{S16(b, at + 2), S16(b, at + 4), S16(b, at + 6), S16(b, at + 8)};
            o.attributes = uint8_t(b[at + 16]);
            o.controlKind = o.kind == 1 ? U32(b, at + 20) : 0;
            out.push_back(o);
            at += size;
        }
        if (id == formId) return out;
    }
    return {};
}

struct Table {
    std::vector<Object> objects;
    // Returns the first match in table order, or null. The pointer goes into the vector, so it
    // holds only while objects is not changed.
    const Object* Find(int id) const {
        for (const Object& o : objects)
            if (o.id == id) return &o;
        return nullptr;
    }
    // A missing id gives a zero box at the origin, which can slip through a check that two boxes
    // do not overlap. The test of every object's presence is what catches a missing id.
    Box At(int id) const {
        const Object* o = Find(id);
        return o ? o->box : Box{};
    }
};

// Parsed on first use and then kept for the whole run; being const, it lets pointers from Find
// stay valid across tests.
const Table& GameTable() {
    static const Table table{FormObjects(1000)};
    return table;
}

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // Rows are packed without padding, three bytes a pixel: in a picture 240 wide, x 2 on row 1
    // starts at byte (240 + 2) * 3 = 726. Coordinates are not checked.
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

// Decodes a scrambled image data file; an empty image when it does not decode.
Image LoadDataImage(const std::string& name) {
    // Only the first ScrambleLength bytes are XORed with the table, or fewer if the file is
    // shorter; the rest is already plain. This has to come before libpng sees the data, as it
    // starts by checking the PNG signature.
    std::string bytes = ReadFileBytes(DataDir + "/" + name);
    for (size_t k = 0; k < bytes.size() && k < size_t(screen::ScrambleLength); ++k)
        bytes[k] = char(uint8_t(bytes[k]) ^ screen::ScrambleTable[k]);
    png_image png;
    // The simplified libpng interface requires a zeroed structure with the version set before the
    // first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return {};
    // Must follow the begin call, which writes the file's own format here, and come before the
    // buffer is sized, since PNG_IMAGE_SIZE depends on the format. The row stride of 0 passed
    // below means tightly packed rows, which At relies on.
    png.format = PNG_FORMAT_RGB;
    Image image;
    image.w = int(png.width);
    image.h = int(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) return {};
    return image;
}

std::vector<Box> LoadFrameTable(const std::string& name) {
    const std::string b = ReadFileBytes(DataDir + "/" + name);
    std::vector<Box> out;
    if (b.size() < 2) return out;
    const int count = S16(b, 0);
    // Records are 8 bytes after a two-byte count, so frame 3 starts at 2 + 24 = 26. Only whole
    // records are read: a truncated file gives a shorter list, which the tests notice by asserting
    // the number of frames.
    for (int i = 0; i < count && 2 + 8 * size_t(i) + 8 <= b.size(); ++i) {
        const size_t at = 2 + 8 * size_t(i);
        out.push_back(Box{S16(b, at), S16(b, at + 2), U16(b, at + 4), U16(b, at + 6)});
    }
    return out;
}

// The data file number the bitmap index gives an id, or -1.
int IndexFile(int bitmapId) {
    const std::string b = ReadFileBytes(DataDir + "/bmps");
    if (b.size() < 2) return -1;
    int found = -1;
    // Each record is 52 bytes: the file number as text at its start and the bitmap id in its last
    // two bytes. The search does not stop at a match, so with duplicate ids the last record wins.
    for (int i = 0; i < S16(b, 0) && 2 + 52 * size_t(i) + 52 <= b.size(); ++i) {
        const size_t at = 2 + 52 * size_t(i);
        if (U16(b, at + 50) == bitmapId) found = std::atoi(b.c_str() + at);
    }
    return found;
}

// Pads to two digits, so 7 becomes "07", the form in which the data files are named.
std::string Name(int n) {
    char s[8];
    std::snprintf(s, sizeof s, "%02d", n);
    return s;
}

// The two columns a die can stand in, 14 pixels apart. With the button column starting at 185, a
// kept die may be at most 44 wide, since 141 + 44 = 185 only touches it.
constexpr int ThrowX = 127, KeepX = 141;
constexpr Box SlideStrip{122, 0, 70, 320};
constexpr Box ButtonColumn{185, 0, 55, 221};
constexpr int BottomStripY = 304;

// --------------------------------------------------------------------------------
// Layout

TEST(GameTableLayout, EveryObjectTheTableUsesIsThere) {
    const Table& t = GameTable();
    ASSERT_FALSE(t.objects.empty()) << "form 1000 is missing from frm.rr";
    std::vector<int> ids;
    for (int id = 1001; id <= 1031; ++id) ids.push_back(id);
    for (int id : {1035, 1040, 1041, 1042, 1043, 1051, 1080, 1081, 1082}) ids.push_back(id);
    for (int id = 1060; id <= 1074; ++id) ids.push_back(id);
    // The seats use three runs of four ids, 1085 to 1088, 1090 to 1093 and 1095 to 1098; 1089 and
    // 1094 are the gaps between them.
    for (int id = 1085; id <= 1098; ++id)
        if (id != 1089 && id != 1094) ids.push_back(id);
    for (int id : ids) {
        const Object* o = t.Find(id);
        ASSERT_NE(o, nullptr) << "object " << id;
        EXPECT_EQ(o->kind, 1u) << "object " << id << " should be a control";
    }
}

TEST(GameTableLayout, DiceStandInTheTrayInBothColumnsAndComeFirst) {
    const Table& t = GameTable();
    for (int id = 1001; id <= 1005; ++id) {
        const Object* die = t.Find(id);
        ASSERT_NE(die, nullptr);
        EXPECT_EQ(die->box.x, ThrowX) << id;
        EXPECT_NE(die->controlKind, 0u) << "a die select must not end the form";
        EXPECT_TRUE(die->attributes & 1) << id << " starts usable";
        for (int x : {ThrowX, KeepX}) {
            // The layout stores only the throw position, so the kept position is built here from
            // the die's own row and size.
            const Box at{x, die->box.y, die->box.w, die->box.h};
            EXPECT_TRUE(SlideStrip.Contains(at)) << id << " at x " << x;
            // The cover put back over the button column must not cut into a kept die.
            EXPECT_FALSE(ButtonColumn.Overlaps(at)) << id << " at x " << x;
        }
        // The pen hits the first object under it: nothing listed before a die may cover it.
        for (const Object& o : t.objects) {
            // Only objects listed earlier matter, and those include the earlier dice. The box
            // tested spans both columns and the gap between them, 14 pixels wider than the die, so
            // it also keeps the dice clear of each other in either column.
            if (o.id == id) break;
            EXPECT_FALSE(
                o.box.Overlaps(Box{ThrowX, die->box.y, die->box.w + KeepX - ThrowX, die->box.h}))
                << o.id << " lies over die " << id << " before it in the table";
        }
    }
}

TEST(GameTableLayout, ButtonsSitWhereTheTableExpectsThem) {
    const Table& t = GameTable();
    for (int id : {1006, 1007, 1008, 1009}) {
        EXPECT_TRUE(ButtonColumn.Contains(t.At(id))) << id;
        for (int die = 1001; die <= 1005; ++die) {
            const Box d = t.At(die);
            // Tests the whole span from the throw column to the kept one, because a die can be
            // tapped in either place.
            EXPECT_FALSE(t.At(id).Overlaps(Box{ThrowX, d.y, d.w + KeepX - ThrowX, d.h}))
                << "a tap on die " << die << " would also press " << id;
        }
    }
    for (int id : {1025, 1026, 1027}) EXPECT_GE(t.At(id).y, BottomStripY) << id;
    const Box nameArea{24, 305, 78, 12};
    for (int id : {1025, 1026, 1027}) EXPECT_FALSE(t.At(id).Overlaps(nameArea)) << id;
    // Only the play buttons and the combinations may end the form if unanswered.
    for (int id = 1006; id <= 1027; ++id) {
        // For 1006 to 1024 this loop asks only that the object exists. The assertion also ends the
        // test on a missing one, so the lookups below can be dereferenced.
        const Object* o = t.Find(id);
        ASSERT_NE(o, nullptr);
        if (id >= 1025) {
            EXPECT_NE(o->controlKind, 0u) << id;
        }
    }
    EXPECT_TRUE(t.Find(1006)->attributes & 1) << "a new game starts with Roll shown";
    for (int id = 1007; id <= 1024; ++id)
        EXPECT_FALSE(t.Find(id)->attributes & 1) << id << " starts hidden";
}

TEST(GameTableLayout, CellsAreNeverHitAndStayOutOfTheCoveredColumn) {
    const Table& t = GameTable();
    for (const Object& o : t.objects) {
        // Everything outside the dice and buttons is held to this, including the area objects 1028
        // to 1031 and any id the other tests do not name.
        if (o.id >= 1001 && o.id <= 1027) continue;
        EXPECT_FALSE(o.attributes & 1) << o.id << " is a display cell";
    }
    std::vector<int> cells = {1035, 1051, 1080, 1081, 1082};
    for (int id = 1060; id <= 1074; ++id) cells.push_back(id);
    for (int id = 1085; id <= 1098; ++id)
        if (id != 1089 && id != 1094) cells.push_back(id);
    // What lies under the cover is put back from one early copy: a cell there would
    // come back with an old value.
    for (int id : cells) EXPECT_FALSE(ButtonColumn.Overlaps(t.At(id))) << id;
    // Score cells stand beside their combination buttons.
    for (int id = 1010; id <= 1024; ++id) {
        // A score cell's id is its button's id plus 50: 1010 pairs with 1060 and 1024 with 1074.
        const Box button = t.At(id), cell = t.At(id + 50);
        EXPECT_EQ(button.y, cell.y) << id;
        // Equivalent to cell.x being at least button.x + button.w: a button at 10 with width 20
        // allows a cell from 30 on, so the two may touch but not share a column.
        EXPECT_GT(cell.x, button.x + button.w - 1) << id;
    }
    // The sheet's batch areas cover what is drawn in them.
    for (int id = 1010; id <= 1024; ++id) EXPECT_TRUE(t.At(1028).Contains(t.At(id))) << id;
    for (int id : {1051, 1080, 1081, 1082}) EXPECT_TRUE(t.At(1029).Contains(t.At(id))) << id;
    for (int id = 1060; id <= 1074; ++id) EXPECT_TRUE(t.At(1029).Contains(t.At(id))) << id;
    for (int id = 1085; id <= 1098; ++id)
        if (id != 1089 && id != 1094) {
            EXPECT_TRUE(t.At(1030).Contains(t.At(id))) << id;
        }
    for (int id = 1040; id <= 1043; ++id) EXPECT_TRUE(t.At(1030).Contains(t.At(id))) << id;
}

TEST(GameTableLayout, EachPlayersRowIsRedrawnWholeByItsMarker) {
    // The panel is redrawn without clearing: only the marker picture, drawn first,
    // wipes the name, total and computer mark written there the last time.
    const Table& t = GameTable();
    for (int seat = 0; seat < 4; ++seat) {
        // Ids run in step with the seat: for seat 2 the marker 1097 must hold cells 1087, 1092 and
        // 1042. The rows must also be disjoint, or drawing one marker would wipe part of another
        // player's row.
        const Box row = t.At(1095 + seat);
        for (int id : {1085 + seat, 1090 + seat, 1040 + seat})
            EXPECT_TRUE(row.Contains(t.At(id))) << "seat " << seat << ", cell " << id;
        for (int other = 0; other < 4; ++other)
            if (other != seat) {
                EXPECT_FALSE(row.Overlaps(t.At(1095 + other))) << seat;
            }
    }
}

TEST(GameTableLayout, ResultsPanelFramesEveryResultsRow) {
    const Box panel = GameTable().At(1031);
    for (int row = 0; row < 4; ++row) {
        // Rows are 14 apart and 13 high, so the last covers y 252 to 264. Together with the totals
        // below, the panel has to reach from x 58 through 158 and from y 210 through 264.
        EXPECT_TRUE(panel.Contains(Box{58, 210 + 14 * row, 57, 13})) << "name row " << row;
        EXPECT_TRUE(panel.Contains(Box{116, 210 + 14 * row, 43, 13})) << "total row " << row;
    }
}

// --------------------------------------------------------------------------------
// Dice strip

constexpr int FaceFrames[6] = {16, 24, 4, 12, 8, 0};

bool IsIvory(const uint8_t* p) {
    return p[0] > 150 && p[1] > 140 && p[2] > 120;
}
// Pips are dark and grey; the tray and its shadows are dark but green.
bool IsPip(const uint8_t* p) {
    // Both conditions are needed: a grey (60, 60, 60) passes, while a dark green (30, 80, 40) has
    // a lower sum but fails because green exceeds red by 50.
    return p[0] + p[1] + p[2] < 330 && int(p[1]) - int(p[0]) < 15;
}

// Dark spots inside the die's face, counted as 4-connected groups of a few pixels.
int CountPips(const Image& strip, const Box& f) {
    // First finds the bounding box of the ivory pixels, so the count does not depend on where in
    // the frame the die is drawn.
    int x0 = f.w, y0 = f.h, x1 = -1, y1 = -1;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            if (IsIvory(strip.At(f.x + x, f.y + y))) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    // No ivory at all means no die, and the inverted starting bounds must not go on to be used.
    if (x1 < 0) return 0;
    // Moves 4 pixels inward on each side so that dark edges and shadow around the face are not
    // taken for pips: ivory from 6 to 33 is searched from 10 to 29. A face too small for this
    // leaves an empty range and counts 0.
    x0 += 4, y0 += 4, x1 -= 4, y1 -= 4;
    std::vector<int> seen(size_t(f.w) * f.h, 0);
    int pips = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (seen[size_t(y) * f.w + x] || !IsPip(strip.At(f.x + x, f.y + y))) continue;
            int size = 0;
            std::vector<std::pair<int, int>> stack{{x, y}};
            // Pixels are marked when pushed, not when popped; otherwise a pixel reached from two
            // neighbours would be stacked twice and inflate the size.
            seen[size_t(y) * f.w + x] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                ++size;
                const int next[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& d : next) {
                    const int nx = cx + d[0], ny = cy + d[1];
                    // Has to precede the lookup in seen, which would otherwise be indexed outside
                    // the frame. It also keeps a group from spreading into the excluded border.
                    if (nx < x0 || ny < y0 || nx > x1 || ny > y1) continue;
                    if (seen[size_t(ny) * f.w + nx] || !IsPip(strip.At(f.x + nx, f.y + ny)))
                        continue;
                    seen[size_t(ny) * f.w + nx] = 1;
                    stack.push_back({nx, ny});
                }
            }
            // Groups of one or two pixels are treated as specks, not pips.
            if (size >= 3) ++pips;
        }
    }
    return pips;
}

TEST(DiceStrip, ThirtyTwoFramesOfTheDieSizeInsideTheImage) {
    const Image strip = LoadDataImage("07");
    ASSERT_GT(strip.w, 0) << "data file 07 does not decode";
    const std::vector<Box> frames = LoadFrameTable("06");
    ASSERT_EQ(frames.size(), 32u);
    const Box die = GameTable().At(1001);
    for (size_t i = 0; i < frames.size(); ++i) {
        // The game blits a frame at the die's place and erases it with frame 0's size.
        EXPECT_EQ(frames[i].w, die.w) << "frame " << i;
        EXPECT_EQ(frames[i].h, die.h) << "frame " << i;
        EXPECT_TRUE((Box{0, 0, strip.w, strip.h}).Contains(frames[i])) << "frame " << i;
    }
}

TEST(DiceStrip, UprightFramesShowTheirFace) {
    const Image strip = LoadDataImage("07");
    const std::vector<Box> frames = LoadFrameTable("06");
    ASSERT_EQ(frames.size(), 32u);
    ASSERT_GT(strip.w, 0);
    // FaceFrames maps a face to its upright frame: face 1 is frame 16 and face 6 is frame 0. All
    // six are multiples of four, the positions the next test also takes as upright.
    for (int face = 1; face <= 6; ++face)
        EXPECT_EQ(CountPips(strip, frames[FaceFrames[face - 1]]), face)
            << "frame " << FaceFrames[face - 1];
}

TEST(DiceStrip, FramesBetweenFacesAreTurningNotUpright) {
    const Image strip = LoadDataImage("07");
    const std::vector<Box> frames = LoadFrameTable("06");
    ASSERT_EQ(frames.size(), 32u);
    // Halfway between two faces the die shows an edge: its silhouette is wider or taller
    // than the upright square.
    auto extent = [&](const Box& f) {
        // Gives the larger side of the ivory's bounding box, less one. The same one is missing
        // from both sides of the comparison, so it cancels out.
        int x0 = f.w, x1 = -1, y0 = f.h, y1 = -1;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                if (IsIvory(strip.At(f.x + x, f.y + y)))
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                    y1 = std::max(y1, y);
        return std::max(x1 - x0, y1 - y0);
    };
    // The 32 frames form eight turns of four: the first of each is upright and the third is
    // halfway. Turn 7 compares frame 30 with frame 28, and the halfway one must be at least 3
    // pixels larger.
    for (int turn = 0; turn < 8; ++turn)
        EXPECT_GT(extent(frames[turn * 4 + 2]), extent(frames[turn * 4]) + 2) << "turn " << turn;
}

TEST(DiceStrip, FramesBlendIntoTheTrayInBothColumns) {
    const Image strip = LoadDataImage("07");
    const Image table = LoadDataImage("20");
    const std::vector<Box> frames = LoadFrameTable("06");
    ASSERT_EQ(frames.size(), 32u);
    ASSERT_EQ(table.w, 240);
    ASSERT_EQ(table.h, 320);
    // The strip is opaque: its corner must be the tray under every place a die stands.
    const uint8_t* corner = strip.At(frames[0].x, frames[0].y);
    for (int id = 1001; id <= 1005; ++id) {
        const Box die = GameTable().At(id);
        // The step equals the distance between the columns, so x takes exactly the values 127 and
        // 141. Each channel may differ from the strip's corner by up to 2.
        for (int x = ThrowX; x <= KeepX; x += KeepX - ThrowX)
            for (auto [dx, dy] : {std::pair{0, 0}, {die.w - 1, 0}, {0, die.h - 1}}) {
                const uint8_t* p = table.At(x + dx, die.y + dy);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(p[c], corner[c], 2)
                        << "die " << id << " at " << x + dx << "," << die.y + dy;
            }
    }
}

// --------------------------------------------------------------------------------
// Buttons and bitmaps

TEST(TableButtons, EveryFaceFitsItsButton) {
    const Image sheet = LoadDataImage("19");
    ASSERT_GT(sheet.w, 0) << "data file 19 does not decode";
    const std::vector<Box> frames = LoadFrameTable("18");
    // 44 frames are two faces for each of the 22 buttons 1006 to 1027.
    ASSERT_EQ(frames.size(), size_t(3127 - 3084 + 1));
    for (size_t i = 0; i < frames.size(); ++i) {
        // Integer division pairs the faces: frame 5 is bitmap 3089 and belongs to button 1006 + 2
        // = 1008.
        const Box button = GameTable().At(1006 + int(i) / 2);
        EXPECT_EQ(frames[i].w, button.w) << "bitmap " << 3084 + i;
        EXPECT_EQ(frames[i].h, button.h) << "bitmap " << 3084 + i;
        EXPECT_TRUE((Box{0, 0, sheet.w, sheet.h}).Contains(frames[i])) << 3084 + i;
    }
}

TEST(TableButtons, PressedFacesDifferFromFacesAtRest) {
    const Image sheet = LoadDataImage("19");
    const std::vector<Box> frames = LoadFrameTable("18");
    ASSERT_EQ(frames.size(), 44u);
    // Even frames are faces at rest and the odd ones after them the pressed faces. Both are
    // scanned with the first one's size, which works because the test above holds both to their
    // button's size.
    for (size_t i = 0; i < frames.size(); i += 2) {
        int differing = 0;
        for (int y = 0; y < frames[i].h; ++y)
            for (int x = 0; x < frames[i].w; ++x)
                differing +=
                    std::memcmp(sheet.At(frames[i].x + x, frames[i].y + y),
                                sheet.At(frames[i + 1].x + x, frames[i + 1].y + y), 3) != 0;
        // More than a tenth of the pixels must change: a 50 by 13 button has 650, so at least 66
        // must differ.
        EXPECT_GT(differing, frames[i].w * frames[i].h / 10) << "button " << 1006 + i / 2;
    }
}

TEST(TableBitmaps, IndexedPicturesHaveTheSizeOfTheirPlace) {
    const Table& t = GameTable();
    // A width of 0 asks only that the picture is indexed and decodes; the two pointers use it, and
    // their shape is checked in their own test.
    struct Expect {
        int id;
        int w, h;
        bool wider = false;  // may reach past its cell on the right
    };
    const Box cell = t.At(1060), marker = t.At(1095), rolls = t.At(1035), results = t.At(1031);
    const Expect expected[] = {
        {2213, cell.w, cell.h},
        {2214, cell.w, cell.h},
        {2219, rolls.w, rolls.h, true},
        {2126, marker.w, marker.h},
        {2127, marker.w, marker.h},
        {2025, results.w, results.h},
        {4000, 55, 221},
        {2124, 0, 0},
        {2125, 0, 0},
    };
    for (const Expect& e : expected) {
        const int file = IndexFile(e.id);
        // Also catches the -1 that IndexFile gives for an unlisted id, before it is turned into a
        // file name.
        ASSERT_GE(file, 27) << "bitmap " << e.id << " is not in bmps";
        const Image image = LoadDataImage(Name(file));
        ASSERT_GT(image.w, 0) << "bitmap " << e.id << " does not decode";
        if (e.wider) {
            EXPECT_GE(image.w, e.w) << e.id;
            EXPECT_EQ(image.h, e.h) << e.id;
        } else if (e.w) {
            EXPECT_EQ(image.w, e.w) << e.id;
            EXPECT_EQ(image.h, e.h) << e.id;
        }
    }
    // One blank cell picture serves every cell of the sheet.
    for (int id : {1051, 1080, 1081, 1082})
        EXPECT_TRUE(t.At(id).w == cell.w && t.At(id).h == cell.h) << id;
    for (int id = 1061; id <= 1074; ++id)
        EXPECT_TRUE(t.At(id).w == cell.w && t.At(id).h == cell.h) << id;
}

TEST(TableBitmaps, PointersPointAtTheButtonMiddle) {
    // The game draws a pointer 8 pixels below the middle of the button it presses; the
    // finger must be on the button's middle line, and on the side facing the button.
    for (auto [id, tipOnRight] : {std::pair{2124, true}, {2125, false}}) {
        const Image p = LoadDataImage(Name(IndexFile(id)));
        ASSERT_GT(p.w, 0) << id;
        // With the picture's middle 8 pixels below the button's, the button's middle line crosses
        // the picture 8 rows above its own middle: row 12 in a picture 40 high.
        const int row = p.h / 2 - 8;
        int first = -1, last = -1;
        for (int x = 0; x < p.w; ++x) {
            const uint8_t* c = p.At(x, row);
            // Pure magenta counts as empty; first and last become the outermost columns of any
            // other colour on this row. The checks below allow one empty column at the tip, so a
            // picture 30 wide must reach column 28 or 29 on the right.
            if (!(c[0] == 255 && c[1] == 0 && c[2] == 255)) {
                if (first < 0) first = x;
                last = x;
            }
        }
        ASSERT_GE(first, 0) << id << ": nothing on the pointing row";
        if (tipOnRight)
            EXPECT_GE(last, p.w - 2) << id;
        else
            EXPECT_LE(first, 1) << id;
    }
}

}  // namespace
