// The data builder: build steps, the writers of every data file, the form layouts and
// the drawing kit that all of the game's art shares.
//
// Adding a step: in any .cpp under tools/builder/, write
//     static bool BuildMyThing(const builder::Context& ctx) { ...; return ok; }
//     BUILDER_STEP("40-my-thing", BuildMyThing);
// Steps run in name order (use a number prefix when one step needs another's output);
// a step that returns false should first print why with builder::Error(...). Re-run
// cmake after adding a file. Everything a step writes must be the same on every run.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace builder {

struct Context {
    std::string assetsDir;  // the repository's assets/
    std::string outDir;     // the data directory being written
};

using StepFunction = bool (*)(const Context& ctx);

// Registers a step; used by BUILDER_STEP from static initialisers.
bool RegisterStep(const char* name, StepFunction function);

struct StepEntry {
    std::string name;
    StepFunction function;
};
// All registered steps, sorted by name.
std::vector<StepEntry> RegisteredSteps();
// Runs every step in name order; prints one line per failing step; true when all passed.
bool RunAllSteps(const Context& ctx);

#define BUILDER_CONCAT_INNER(a, b) a##b
#define BUILDER_CONCAT(a, b) BUILDER_CONCAT_INNER(a, b)
#define BUILDER_STEP(name, function)                                               \
    [[maybe_unused]] static const bool BUILDER_CONCAT(builderStep_, __COUNTER__) = \
        ::builder::RegisterStep(name, function)

// Prints "quillomar-builder: <message>" on standard error (printf-style).
void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------------
// Plain geometry and data files

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// "%02d": the name of numbered data file n.
std::string DataName(int n);

// Little-endian appenders for the records of the data files.
void PutU8(std::vector<uint8_t>& out, uint32_t value);
void PutU16(std::vector<uint8_t>& out, uint32_t value);
void PutU32(std::vector<uint8_t>& out, uint32_t value);
void PutZeros(std::vector<uint8_t>& out, size_t count);

// Writes outDir/name, replacing it (written to a temporary and renamed into place).
bool WriteBytes(const Context& ctx, const std::string& name, const std::vector<uint8_t>& bytes);
// gzip with a fixed header (no name, no time stamp) so the output is reproducible.
std::vector<uint8_t> GzipBytes(const std::vector<uint8_t>& bytes);
bool WriteGzip(const Context& ctx, const std::string& name, const std::vector<uint8_t>& bytes);

// Frame table: signed 16-bit count, then x, y (signed 16), w, h (unsigned 16) per frame.
std::vector<uint8_t> EncodeFrameTable(const std::vector<Rect>& rects);
bool WriteFrameTable(const Context& ctx, const std::string& name, const std::vector<Rect>& rects);

// ---------------------------------------------------------------------------------
// Images

// An 8-bit RGB PNG of the surface: pixels under half alpha become magenta (255, 0, 255),
// the game's transparent colour; the rest are un-premultiplied and written opaque.
// Magenta that a picture paints itself is nudged to (255, 0, 254) so it stays visible.
std::vector<uint8_t> EncodePng(cairo_surface_t* surface);
// XORs the first 748 bytes with the shared scramble table (its own inverse).
void Scramble(std::vector<uint8_t>& bytes);
// A scrambled PNG data file. With QUILLOMAR_BUILDER_PREVIEW=DIR set, a plain copy
// DIR/<name>.png is written too, for looking at the picture.
bool WriteImage(const Context& ctx, const std::string& name, cairo_surface_t* surface);

// Packs the frames into one sheet (rows of at most 512 pixels, in order, 1 pixel apart)
// and writes the sheet and its frame table; frame i of the table is frames[i].
bool WriteSheet(const Context& ctx, const std::string& imageName, const std::string& tableName,
                const std::vector<cairo_surface_t*>& frames);
// The rectangles WriteSheet gives frames of these sizes; also the sheet's size.
std::vector<Rect> PackSheet(const std::vector<Rect>& sizes, int& sheetWidth, int& sheetHeight);

// Bitmap index (assets/bmps.txt): bitmap id -> file number 27..126.
struct BitmapIndexEntry {
    uint16_t id;
    int fileNumber;
};
// Parses bmps.txt text; false (and a message in error) on a malformed or duplicate line.
bool ParseBitmapIndex(const std::string& text, std::vector<BitmapIndexEntry>& entries,
                      std::string& error);
const std::vector<BitmapIndexEntry>& BitmapIndex(const Context& ctx);
// The file number the index gives the bitmap id, or -1.
int IndexFileNumber(const Context& ctx, int bitmapId);
// The "bmps" file: signed 16-bit count, then per entry 50 bytes of name and the id.
std::vector<uint8_t> EncodeBitmapIndex(const std::vector<BitmapIndexEntry>& entries);
// Writes the image to the data file that bmps.txt assigns to bitmapId.
bool WriteIndexBitmap(const Context& ctx, int bitmapId, cairo_surface_t* surface);

// ---------------------------------------------------------------------------------
// Form layouts (assets/forms/<id>.form, format in assets/forms/README.md)

constexpr uint32_t KindField = 0;
constexpr uint32_t KindControl = 1;
constexpr uint8_t AttrUsable = 0x01;

struct ObjectLayout {
    uint16_t id = 0;
    uint32_t kind = KindControl;  // 0 field, 1 control
    uint32_t controlKind = 0;     // controls only
    uint8_t attributes = AttrUsable;
    Rect rect;          // absolute screen coordinates
    std::string name;   // what the object is, for people and art modules
    std::string label;  // text an art module draws on it (not stored in "frm.rr")
};

struct FormLayout {
    uint16_t id = 0;
    uint16_t attributes = 0;
    Rect bounds{0, 0, 240, 320};
    uint16_t defaultResult = 0;
    uint16_t helpId = 0;
    std::string name;
    std::vector<ObjectLayout> objects;

    // The object with that id, or null.
    const ObjectLayout* Find(int objectId) const;
};

// Parses one .form text; false with "line N: ..." in error when malformed.
bool ParseForm(const std::string& text, FormLayout& form, std::string& error);
// All forms of assets/forms/, sorted by id (loaded once per assets directory).
const std::vector<FormLayout>& Layouts(const Context& ctx);
// The form; a missing form stops the builder with a message (a build error, not data).
const FormLayout& Layout(const Context& ctx, int formId);
// The object's rectangle; a missing object stops the builder with a message.
Rect ObjectRect(const Context& ctx, int formId, int objectId);
// "frm.rr": signed 16-bit form count, then per form its 40-byte record and the objects
// (12-byte entry, then a 48-byte field or 32-byte control record).
std::vector<uint8_t> EncodeForms(const std::vector<FormLayout>& forms);

// ---------------------------------------------------------------------------------
// Bitmap font (data files 14 and 15)

constexpr int FontLineHeight = 13;
// The Unicode character that a Windows-1251 code shows in the font; 0 for control
// codes and the one unassigned code (they get blank glyphs).
uint32_t FontCodeToUnicode(int code);

// ---------------------------------------------------------------------------------
// Drawing kit (cairo). Colours are 0..1 doubles.

struct Colour {
    double r, g, b, a = 1.0;
};
constexpr Colour Rgb(int r, int g, int b, double a = 1.0) {
    return Colour{r / 255.0, g / 255.0, b / 255.0, a};
}

namespace palette {
constexpr Colour Felt = Rgb(31, 107, 60);
constexpr Colour FeltDark = Rgb(14, 66, 36);
constexpr Colour FeltLight = Rgb(52, 138, 82);
constexpr Colour Ivory = Rgb(250, 244, 226);
constexpr Colour IvoryShade = Rgb(222, 212, 186);
constexpr Colour Gold = Rgb(255, 220, 83);
constexpr Colour GoldDeep = Rgb(201, 156, 38);
constexpr Colour Pressed = Rgb(214, 187, 137);
constexpr Colour PressedDeep = Rgb(160, 132, 86);
constexpr Colour NameStrip = Rgb(172, 196, 255);
constexpr Colour Wood = Rgb(110, 62, 30);
constexpr Colour WoodDark = Rgb(66, 34, 14);
constexpr Colour WoodLight = Rgb(150, 92, 48);
constexpr Colour Ink = Rgb(38, 26, 14);  // dark text on light faces
constexpr Colour White = Rgb(255, 255, 255);
constexpr Colour Paper = Rgb(255, 253, 246);  // white text areas
constexpr Colour Shadow = Rgb(0, 0, 0, 0.45);
}  // namespace palette

enum class Align { Left, Centre, Right };

// A new transparent ARGB surface (the caller destroys it).
cairo_surface_t* NewSurface(int w, int h);
void SetColour(cairo_t* cr, Colour c);
// DejaVu Sans (or Bold) at a pixel size, hinted for small sizes.
void SetFont(cairo_t* cr, bool bold, double pixelSize);
// Text centred vertically in rect, aligned horizontally; the current font.
void DrawLabel(cairo_t* cr, const std::string& text, Rect rect, Colour colour, Align align);
// Adds a rounded rectangle to the path.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A blurred shadow of a rounded rectangle, offset down-right by `offset`.
void SoftShadow(cairo_t* cr, double x, double y, double w, double h, double radius, double offset,
                double blur, double alpha);
// Fills the current path with a vertical gradient (keeps the path).
void FillVertical(cairo_t* cr, double y0, double y1, Colour top, Colour bottom);
// Green felt with a soft vignette and a fine fixed-seed grain over rect.
void PaintFelt(cairo_t* cr, Rect rect);
// A wooden frame band of `thickness` just inside rect.
void PaintWoodFrame(cairo_t* cr, Rect rect, double thickness);
// The shared gold-and-tan button face, w x h at the origin, label in the middle.
void PaintButton(cairo_t* cr, int w, int h, const std::string& label, bool pressed);
// A new surface holding the rect of the source (areas outside the source transparent).
cairo_surface_t* Crop(cairo_surface_t* source, Rect rect);
// The common form background (bitmap 2018), 240 x 320; the caller destroys it.
cairo_surface_t* PaintCommonBackground();
// A button face over the crop of the background it stands on, so its edges stay smooth.
cairo_surface_t* ButtonOver(cairo_surface_t* background, Rect rect, const std::string& label,
                            bool pressed);

}  // namespace builder
