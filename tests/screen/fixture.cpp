/*
 * Builds the surroundings the screen tests run in: pictures, frame tables, a bitmap index and a
 * form file are made in memory, written to a temporary directory and loaded through the program's
 * own loaders. Environment::Ensure does this once per process, and ResetState calls it before it
 * puts the shared platform, runtime and screen state back to its defaults. Pictures start as a
 * function from pixel to colour, pass through Encode and libpng, and are scrambled before they are
 * written. Their colours follow from file and frame numbers, so a test can work out which pixel to
 * expect. The data directory must be set before anything is written, and the files must exist
 * before LoadResources runs.
 */
#include "screen/fixture.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/display.h"
#include "platform/script.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/resources.h"
#include "runtime/shell.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/controls.h"
#include "screen/draw.h"
#include "screen/scramble_table.h"
#include "screen/text.h"

namespace screen_test {

namespace {

// Called by libpng for each piece of output; the io pointer is the vector handed over in Encode.
void AppendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush. Passing a function that does nothing keeps libpng from falling
// back on its own, which expects a FILE.
void FlushNothing(png_structp) {}

// Writes rows of already-packed bytes with the given header.
std::vector<uint8_t> Encode(int width, int height, int colourType,
                            const std::function<void(png_structp, png_infop)>& extra,
                            const std::function<void(int, std::vector<uint8_t>&)>& row,
                            int rowBytes, bool interlaced = false) {
    std::vector<uint8_t> out;
    // All rows are allocated up front because rowPointers keeps addresses into them, and growing
    // the vectors later could leave those dangling.
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height),
                                           std::vector<uint8_t>(static_cast<size_t>(rowBytes)));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < height; ++y) {
        row(y, rows[size_t(y)]);
        rowPointers.push_back(rows[size_t(y)].data());
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point. The result is then an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToVector, FlushNothing);
    png_set_IHDR(png, info, width, height, 8, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes out the chunks
    // that come before the pixels.
    if (extra) extra(png, info);
    png_write_info(png, info);
    // Takes whole rows for interlaced pictures as well, since libpng makes the separate passes
    // itself.
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string dataDir;
std::string rootDir;

// The low byte goes first: 0x1234 is written as 34 12. Put32 keeps the same order by writing its
// low half first.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Numbers below ten get a leading zero, so 4 becomes "04". The name is added directly, which is
// why dataDir has to end in a slash.
std::string DataFile(int number) {
    char name[8];
    snprintf(name, sizeof name, "%02d", number);
    return dataDir + name;
}

// Writes a strip of 40 x 20 frames side by side together with its table. The table's count is
// always the number of frames, even when fewer records follow, which is how a short table is made.
// The picture has every frame in either case.
void WriteSheet(int tableFile, int imageFile, int frames, int recordsWritten) {
    constexpr int FrameW = 40, FrameH = 20;
    std::vector<screen::FrameRect> rects;
    for (int i = 0; i < frames; ++i) rects.push_back({int16_t(i * FrameW), 0, FrameW, FrameH});
    if (recordsWritten < frames) rects.resize(size_t(recordsWritten));
    WriteFrameTable(DataFile(tableFile), rects, frames);
    // The division finds the frame a column belongs to: x 125 lies in frame 125 / 40 = 3. The
    // colour depends on the number of the image file, not on that of the table.
    WriteScrambled(DataFile(imageFile), EncodeRgbPng(frames * FrameW, FrameH, [&](int x, int) {
                       return SheetColour(imageFile, x / FrameW);
                   }));
}

void WriteFont() {
    std::vector<screen::FrameRect> glyphs;
    int x = 0;
    // The glyphs stand in one row without gaps. The widths of the 256 codes add up to 252 x 6 + 4
    // + 9 + 0 + 200 = 1725 pixels.
    for (int c = 0; c < 256; ++c) {
        glyphs.push_back({int16_t(x), 0, uint16_t(GlyphWidth(c)), GlyphHeight});
        x += GlyphWidth(c);
    }
    const int sheetWidth = x;
    WriteFrameTable(DataFile(14), glyphs);
    // Ink below the first row; the first row (and the space) is paper, the key colour.
    WriteScrambled(DataFile(15), EncodeRgbPng(sheetWidth, GlyphHeight, [&](int px, int py) {
                       int start = 0;
                       for (int c = 0; c < 256; ++c) {
                           // A glyph of width 0 can never match, because px is already known to be
                           // at or past start when its turn comes.
                           if (px < start + GlyphWidth(c)) {
                               return (py == 0 || c == ' ') ? GlyphPaper : GlyphInk;
                           }
                           start += GlyphWidth(c);
                       }
                       return GlyphPaper;
                   }));
}

void WriteSolid(const std::string& path, int w, int h, Rgb colour) {
    WriteScrambled(path, EncodeRgbPng(w, h, [&](int, int) { return colour; }));
}

void WriteData() {
    WriteSheet(0, 1, 32, 32);
    WriteSheet(2, 3, 61, 61);
    WriteSheet(4, 5, 7, 7);
    WriteSheet(8, 9, 5, 5);
    WriteSheet(10, 11, 14, 14);
    WriteSheet(12, 13, 9, 9);
    WriteSheet(18, 19, 44, 40);  // short: the last four ids have no frame
    WriteFont();
    WriteSolid(DataFile(16), 240, 320, Picture16Colour);
    WriteSolid(DataFile(20), 240, 320, Picture20Colour);
    // Text button faces, with a magenta column that must stay transparent and their
    // right ends in their own colours.
    for (int file : {68, 69}) {
        const Rgb face = file == 69 ? TextFaceRest : TextFacePressed;
        const Rgb end = file == 69 ? TextFaceRestEnd : TextFacePressedEnd;
        WriteScrambled(DataFile(file), EncodeRgbPng(200, 20, [&](int x, int) {
                           // Magenta is tested first. The end colour fills the last
                           // TextButtonFaceEnd columns of the 200.
                           return x == 3 ? Rgb{255, 0, 255}
                                         : x >= 200 - screen::TextButtonFaceEnd ? end : face;
                       }));
    }
    struct IndexPicture {
        uint16_t id;
        const char* name;
        int w, h;
    };
    const IndexPicture pictures[] = {
        {2021, "27", 30, 30}, {2022, "28", 30, 30}, {2023, "29", 30, 30},   {2024, "30", 30, 30},
        {2030, "31", 4, 100}, {2035, "32", 240, 6}, {2036, "33", 240, 200}, {2037, "34", 20, 20},
        {2038, "35", 20, 20}, {2045, "36", 40, 20}, {2046, "37", 40, 20},   {2047, "38", 40, 20},
        {2048, "39", 40, 20}, {2039, "40", 40, 20}, {2040, "41", 40, 20},   {4000, "42", 30, 20},
    };
    std::vector<std::pair<uint16_t, std::string>> index;
    for (const IndexPicture& p : pictures) {
        index.push_back({p.id, p.name});
        // The file name doubles as the colour number, so picture 2037 in file 34 has
        // IndexColour(34).
        WriteSolid(dataDir + p.name, p.w, p.h, IndexColour(atoi(p.name)));
    }
    // These entries name nothing that this function writes. The name for 5002 climbs out of the
    // data directory, although a file 27 does exist inside it.
    index.push_back({5000, "7"});
    index.push_back({5001, "200"});
    index.push_back({5002, "../27"});
    index.push_back({5003, "45"});  // no such file
    WriteBytes(dataDir + "bmps", EncodeBitmapIndex(index));

    // The buttons share one size of 40 x 20. They are usable unless attributes is given as 0, as
    // for 4006.
    auto button = [](uint16_t id, int x, int y, uint32_t kind = 0, uint8_t attributes = 1) {
        return TestObject{1, id, int16_t(x), int16_t(y), 40, 20, attributes, kind};
    };
    std::vector<TestForm> forms;
    TestForm menu = {1400, 0, 0, 240, 320, 1400, 0, {}};
    // Seven buttons, 30 pixels apart from top to top: 1401 is at (20, 40), 1402 at (20, 70) and
    // 1407 at (20, 220). The tests rely on these places.
    for (int i = 0; i < 7; ++i) menu.objects.push_back(button(uint16_t(1401 + i), 20, 40 + 30 * i));
    forms.push_back(menu);
    forms.push_back(
        {1500, 0, 0, 240, 320, 1500, 5, {button(1513, 20, 100), button(1514, 100, 100)}});
    // One control for each kind the control tests need, an object that is not a control, and a
    // button that starts out unusable. They lie apart so that a pen on one does not touch another.
    forms.push_back({4000,
                     0,
                     0,
                     240,
                     320,
                     4000,
                     0,
                     {button(4001, 10, 10, 1),
                      button(4002, 60, 10, 5),
                      button(4003, 110, 10, 2),
                      button(4004, 160, 10, 0),
                      {0, 4005, 10, 100, 100, 20, 1, 0},
                      button(4006, 10, 150, 0, 0)}});
    forms.push_back({4100, 0, 200, 240, 120, 4100, 0, {button(4101, 20, 220)}});
    forms.push_back({4200, 0, 0, 240, 320, 4200, 0, {button(4201, 10, 10)}});
    forms.push_back({4300, 0, 0, 240, 320, 4300, 0, {button(4301, 10, 10), button(4302, 60, 10)}});
    WriteBytes(dataDir + "frm.rr", EncodeFormFile(forms));
}

}  // namespace

// The uneven widths tell real measuring from counting characters: "W W" is 9 + 4 + 9 = 22 wide,
// while three ordinary letters take 18. A line break takes no room, and code 1 nearly fills the
// 240 pixels of the screen.
int GlyphWidth(int c) {
    if (c == ' ') return 4;
    if (c == 'W') return 9;
    if (c == '\n') return 0;
    if (c == 1) return 200;
    return 6;
}

// Nothing wraps for the sheets written here. Frame 60 of the longest has green 10 + 240 = 250 and
// blue 200 - 180 = 20, and file 19 has red 40 + 171 = 211. Larger numbers could wrap and give two
// frames the same colour.
Rgb SheetColour(int sheetFile, int frame) {
    return Rgb{uint8_t(40 + sheetFile * 9), uint8_t(10 + frame * 4), uint8_t(200 - frame * 3)};
}

// Red fits a byte up to number 51, since 51 x 5 = 255; the pictures in the index use 27 to 42.
Rgb IndexColour(int number) {
    return Rgb{uint8_t(number * 5), 60, uint8_t(250 - number * 2)};
}

std::vector<uint8_t> EncodeRgbPng(int width, int height, const std::function<Rgb(int, int)>& pixel,
                                  bool interlaced) {
    return Encode(
        width, height, PNG_COLOR_TYPE_RGB, nullptr,
        [&](int y, std::vector<uint8_t>& row) {
            for (int x = 0; x < width; ++x) {
                const Rgb c = pixel(x, y);
                row[size_t(x) * 3] = c.r;
                row[size_t(x) * 3 + 1] = c.g;
                row[size_t(x) * 3 + 2] = c.b;
            }
        },
        width * 3, interlaced);
}

std::vector<uint8_t> EncodePalettePng(int width, int height, const std::vector<Rgb>& palette,
                                      const std::vector<uint8_t>& trns,
                                      const std::function<uint8_t(int, int)>& index) {
    return Encode(
        width, height, PNG_COLOR_TYPE_PALETTE,
        [&](png_structp png, png_infop info) {
            // This vector ends with the lambda, before the header is written, which works because
            // libpng keeps its own copy of the palette.
            std::vector<png_color> entries;
            for (const Rgb& c : palette) entries.push_back({c.r, c.g, c.b});
            png_set_PLTE(png, info, entries.data(), int(entries.size()));
            // An empty list leaves the transparency chunk out altogether. A list shorter than the
            // palette makes the remaining entries opaque, as PNG defines it.
            if (!trns.empty()) {
                png_set_tRNS(png, info, const_cast<png_bytep>(trns.data()), int(trns.size()),
                             nullptr);
            }
        },
        [&](int y, std::vector<uint8_t>& row) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = index(x, y);
        },
        width);
}

std::vector<uint8_t> EncodeGreyPng(int width, int height,
                                   const std::function<uint8_t(int, int)>& grey) {
    return Encode(
        width, height, PNG_COLOR_TYPE_GRAY, nullptr,
        [&](int y, std::vector<uint8_t>& row) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = grey(x, y);
        },
        width);
}

void Scramble(std::vector<uint8_t>& bytes) {
    // Only the first ScrambleLength bytes are changed, or fewer when the file is shorter. Because
    // this is an exclusive or, a second pass restores the original bytes.
    for (size_t k = 0; k < bytes.size() && k < size_t(screen::ScrambleLength); ++k) {
        bytes[k] ^= screen::ScrambleTable[k];
    }
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    // Without its data files no test could mean anything, so the run ends here. An empty vector is
    // allowed and makes an empty file.
    if (!file) abort();
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// The bytes are taken by value, so the caller's copy stays plain.
void WriteScrambled(const std::string& path, std::vector<uint8_t> png) {
    Scramble(png);
    WriteBytes(path, png);
}

void WriteFrameTable(const std::string& path, const std::vector<screen::FrameRect>& rects,
                     int count) {
    std::vector<uint8_t> out;
    // A negative count means the real number of records. A larger one makes a table that promises
    // more than it holds: a count of 44 with 40 records gives 2 + 40 x 8 = 322 bytes instead of
    // 354.
    Put16(out, uint16_t(count < 0 ? int(rects.size()) : count));
    for (const screen::FrameRect& r : rects) {
        Put16(out, uint16_t(r.x));
        Put16(out, uint16_t(r.y));
        Put16(out, r.w);
        Put16(out, r.h);
    }
    WriteBytes(path, out);
}

// Writes a count and then, for each form, a 40-byte header followed directly by its objects.
// Fields that hold addresses at run time, such as the handler and the title, are written as zero.
std::vector<uint8_t> EncodeFormFile(const std::vector<TestForm>& forms) {
    std::vector<uint8_t> out;
    Put16(out, uint16_t(forms.size()));
    for (const TestForm& form : forms) {
        const size_t start = out.size();
        Put16(out, form.id);
        Put16(out, 0);  // attributes
        Put16(out, 0);
        Put16(out, uint16_t(form.x));
        Put16(out, uint16_t(form.y));
        Put16(out, uint16_t(form.w));
        Put16(out, uint16_t(form.h));
        Put16(out, 0);
        Put32(out, 0);  // handler
        Put16(out, 0);
        Put16(out, form.defaultResult);
        Put16(out, form.helpId);
        Put16(out, 0);
        Put16(out, uint16_t(form.objects.size()));
        Put16(out, 0);
        Put32(out, 0);  // object table
        Put32(out, 0);  // title
        // Guards the header layout: a field added or dropped above would shift everything that
        // follows it.
        if (out.size() - start != 40) abort();
        for (const TestObject& object : form.objects) {
            Put32(out, object.kind);
            Put32(out, 0);
            Put32(out, 0);
            Put16(out, object.id);
            Put16(out, uint16_t(object.x));
            Put16(out, uint16_t(object.y));
            Put16(out, uint16_t(object.w));
            Put16(out, uint16_t(object.h));
            Put16(out, 0);
            Put32(out, 0);  // text
            out.push_back(object.attributes);
            out.push_back(0);
            out.push_back(0);
            out.push_back(0);
            Put32(out, object.kind == 1 ? object.controlKind : 0);
            // The records differ in length: 36 bytes are common, and kind 1 ends after 44 while
            // the others take 60. Form 4000, with five buttons and one other object, therefore
            // comes to 40 + 5 x 44 + 60 = 320 bytes.
            out.insert(out.end(), object.kind == 1 ? 8 : 24, 0);
        }
    }
    return out;
}

std::vector<uint8_t> EncodeBitmapIndex(
    const std::vector<std::pair<uint16_t, std::string>>& entries) {
    std::vector<uint8_t> out;
    Put16(out, uint16_t(entries.size()));
    for (const auto& [id, name] : entries) {
        char buffer[50] = {};
        // Copies at most 49 characters into the zeroed buffer, so the name always ends in a zero
        // and longer ones are cut. An entry is 52 bytes long, the name field and then the id.
        strncpy(buffer, name.c_str(), sizeof buffer - 1);
        out.insert(out.end(), buffer, buffer + sizeof buffer);
        Put16(out, id);
    }
    return out;
}

void Environment::Ensure() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    // The dummy drivers let the tests run without a screen or sound device. The final 0 keeps a
    // driver already chosen in the environment, whereas the device root below is always replaced.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char pattern[] = "/tmp/quillomar-screen-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) abort();
    // Static, because the exit handler captures nothing and runs long after this function has
    // returned. It is constructed before the handler is registered, so it is destroyed only after
    // the handler has run.
    static std::string top;
    top = made;
    atexit([] {
        std::error_code ignored;
        // Passing an error code keeps a failed removal from throwing while the process is ending.
        std::filesystem::remove_all(top, ignored);
    });
    dataDir = std::string(made) + "/data/";
    rootDir = std::string(made) + "/root";
    mkdir(dataDir.c_str(), 0700);
    mkdir(rootDir.c_str(), 0700);
    setenv("QUILLOMAR_DEVICE_ROOT", rootDir.c_str(), 1);
    WriteData();

    platform::PrepareDisplayEnvironment();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) abort();
    SDL_Surface* screen = platform::OpenDisplay(32, false);
    if (!screen) abort();
    screen::SetDrawTarget(screen);
    // The directory must be in place before LoadResources, which reads the files just written.
    snprintf(runtime::DataDir, sizeof runtime::DataDir, "%s", dataDir.c_str());
    if (!runtime::LoadResources()) abort();
    screen::RegisterBitmapFont(0, 9001);
    screen::SelectFont(0);
}

// Empty until Ensure has run, so a test has to go through ResetState first. The path ends in a
// slash and can be joined to a file name directly.
const std::string& Environment::DataDir() {
    return dataDir;
}
const std::string& Environment::Root() {
    return rootDir;
}

void ResetState() {
    Environment::Ensure();
    platform::StopScript();
    while (runtime::FormStack.top >= 0) runtime::CloseForm(nullptr);
    // Needed as well as closing the stack, because a test may set an active form that was never
    // opened.
    runtime::ClearActiveForm();
    screen::ReleaseAllBitmaps();
    screen::SetSkin(screen::Skin{});
    screen::SetAutoSelectDelay(-1);
    screen::SetMemoryProbe(nullptr);
    // The observer goes before the batch is ended and the updates are presented, so these last
    // requests do not reach the lists of the finished test.
    platform::SetUpdateObserver(nullptr);
    platform::SetUpdateMerging(true);
    screen::SetDrawTarget(platform::DisplaySurface());
    // Asked first because EndDrawBatch requests an update even when no batch is open.
    if (screen::UpdatesDeferred()) screen::EndDrawBatch();
    platform::PresentUpdates();
    // Last, so that events queued by any of the steps above are thrown away too.
    runtime::DiscardQueuedEvents();
}

Rgb PixelAt(SDL_Surface* surface, int x, int y) {
    Rgb c = {};
    // A point outside the surface reads as 0, which is black on the screen, so a test that expects
    // black should make sure its point is inside.
    SDL_GetRGB(screen::ReadPixel(surface, x, y), surface->format, &c.r, &c.g, &c.b);
    return c;
}

Rgb ScreenPixel(int x, int y) {
    return PixelAt(platform::DisplaySurface(), x, y);
}

// Writes straight to the display surface, whatever the current draw target is, and asks for no
// update. Tests that count updates or looks can therefore set a background without adding to them.
void FillScreen(Rgb colour) {
    SDL_Surface* screen = platform::DisplaySurface();
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, colour.r, colour.g, colour.b));
}

std::string TestOutputPath(const std::string& name) {
    const std::string dir = QUILLOMAR_TEST_OUTPUT;
    // The result is ignored because the directory usually exists already. Only the last level is
    // created, so its parent must be there.
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

}  // namespace screen_test
