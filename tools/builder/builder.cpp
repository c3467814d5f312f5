// The data builder's core: step registry, data-file writers, PNG encoding, sheets and
// the bitmap index.
#include "builder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "screen/scramble_table.h"

namespace builder {

namespace {

// The list sits inside the function so that it is built on the first call. Steps registered from
// other source files during static initialisation then find it ready, whatever order those files
// are initialised in.
std::vector<StepEntry>& Steps() {
    static std::vector<StepEntry> steps;
    return steps;
}

}  // namespace

// Returns a value so that a call can initialise a namespace-scope variable, which is how code gets
// to run before main.
bool RegisterStep(const char* name, StepFunction function) {
    Steps().push_back(StepEntry{name, function});
    return true;
}

// Registration order across source files is not fixed, so the name decides: "00-bmps" runs before
// "10-bitmap-font". The comparison is textual, so a prefix of "100-" would sort before "20-".
// Steps with equal names keep their registration order. The sort works on a copy and leaves the
// registry as it was.
std::vector<StepEntry> RegisteredSteps() {
    std::vector<StepEntry> steps = Steps();
    std::stable_sort(steps.begin(), steps.end(),
                     [](const StepEntry& a, const StepEntry& b) { return a.name < b.name; });
    return steps;
}

namespace {
// The files a run has written, by their path: two steps writing one data file (a number
// taken twice) would leave only the last one's, so the second write is refused.
std::set<std::string>& WrittenFiles() {
    static std::set<std::string> written;
    return written;
}
}  // namespace

// A failing step does not stop the run: the later steps still execute, so one run reports every
// failure, and the result is true only if all of them succeeded.
bool RunAllSteps(const Context& ctx) {
    // Forget the previous run's files, or a second run in the same process would be refused as
    // writing each of them twice.
    WrittenFiles().clear();
    std::error_code ec;
    std::filesystem::create_directories(ctx.outDir, ec);
    if (ec) {
        Error("cannot create %s: %s", ctx.outDir.c_str(), ec.message().c_str());
        return false;
    }
    bool ok = true;
    for (const StepEntry& step : RegisteredSteps()) {
        if (!step.function(ctx)) {
            Error("step %s failed", step.name.c_str());
            ok = false;
        }
    }
    return ok;
}

// Takes a printf format and adds the program prefix and the newline itself, so callers leave both
// out.
void Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::fputs("quillomar-builder: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
}

// Pads to at least two digits and never cuts: 7 gives "07", 126 gives "126".
std::string DataName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d", n);
    return name;
}

void PutU8(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
}

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12. Bits above the
// sixteenth are dropped.
void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutZeros(std::vector<uint8_t>& out, size_t count) {
    out.insert(out.end(), count, 0);
}

// Every data file goes through here. The bytes go to a ".part" file that is renamed at the end, so
// a write that fails halfway never leaves a truncated file under the real name.
bool WriteBytes(const Context& ctx, const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path target = std::filesystem::path(ctx.outDir) / name;
    // Normalising makes "out/./14" and "out/14" count as one file. The name is claimed before
    // anything is written, so it stays taken for this run even if the write then fails.
    if (!WrittenFiles().insert(target.lexically_normal().string()).second) {
        Error("%s is written twice: two data files share its name", name.c_str());
        return false;
    }
    const std::filesystem::path temporary = target.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            Error("cannot write %s", temporary.c_str());
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Small writes may still sit in the stream's buffer; flushing brings an error such as a
        // full disk to light before the rename.
        out.flush();
        if (!out) {
            Error("writing %s failed", temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        Error("cannot rename %s: %s", temporary.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// An empty result means failure. It cannot be mistaken for success, since even empty input gives a
// gzip header and trailer.
std::vector<uint8_t> GzipBytes(const std::vector<uint8_t>& bytes) {
    z_stream stream{};
    // windowBits 31: a gzip wrapper; zlib writes time 0 and no name by default.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // The buffer is sized for the worst case up front, so a single deflate call with Z_FINISH can
    // take the whole input; any result but Z_STREAM_END counts as failure.
    std::vector<uint8_t> out(deflateBound(&stream, uLong(bytes.size())) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = uInt(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return {};
    return out;
}

bool WriteGzip(const Context& ctx, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> packed = GzipBytes(bytes);
    if (packed.empty()) {
        Error("cannot compress %s", name.c_str());
        return false;
    }
    return WriteBytes(ctx, name, packed);
}

// A 16-bit count, then x, y, width and height for each frame, 16 bits each: 256 frames take 2 +
// 256 * 8 = 2050 bytes. Negative positions are kept in two's complement, so -1 becomes FF FF.
std::vector<uint8_t> EncodeFrameTable(const std::vector<Rect>& rects) {
    std::vector<uint8_t> out;
    PutU16(out, uint16_t(rects.size()));
    for (const Rect& r : rects) {
        PutU16(out, uint16_t(int16_t(r.x)));
        PutU16(out, uint16_t(int16_t(r.y)));
        PutU16(out, uint16_t(r.w));
        PutU16(out, uint16_t(r.h));
    }
    return out;
}

bool WriteFrameTable(const Context& ctx, const std::string& name, const std::vector<Rect>& rects) {
    // Keeps the count positive even when it is read as a signed 16-bit number.
    if (rects.size() > 32767) {
        Error("%s: too many frames", name.c_str());
        return false;
    }
    return WriteBytes(ctx, name, EncodeFrameTable(rects));
}

// ---------------------------------------------------------------------------------

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing to flush in memory, but libpng needs the function: given null it would fall back to its
// own, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

}  // namespace

// Writes 24-bit RGB without alpha; transparency survives only as pure magenta. An empty result
// means an unsuitable surface or a libpng error.
std::vector<uint8_t> EncodePng(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (!data || w <= 0 || h <= 0 ||
        (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24))
        return {};

    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // Rows are found by the stride, which may be larger than four bytes times the width.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // In RGB24 the top byte is undefined, so it must not be read as alpha.
            unsigned a = format == CAIRO_FORMAT_ARGB32 ? (p >> 24) : 255;
            unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            uint8_t* o = &rgb[(size_t(y) * w + x) * 3];
            // Alpha is all or nothing here: 127 and below turn into the magenta key, 128 and above
            // become fully opaque.
            if (a < 128) {
                o[0] = 255, o[1] = 0, o[2] = 255;
                continue;
            }
            if (a < 255) {
                // Cairo stores colours multiplied by alpha; this divides it out again with
                // rounding. Red 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. The minimum
                // guards against a channel larger than its alpha.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            if (r == 255 && g == 0 && b == 255) b = 254;  // keep painted magenta visible
            o[0] = uint8_t(r), o[1] = uint8_t(g), o[2] = uint8_t(b);
        }
    }

    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // libpng reports errors by jumping back here, so this must be set before the calls below; it
    // frees the structures and returns empty.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) png_write_row(png, &rgb[size_t(y) * w * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// XORs the start of the file with the table, up to ScrambleLength bytes; the rest and the size
// stay unchanged. Applying it twice restores the original.
void Scramble(std::vector<uint8_t>& bytes) {
    const size_t n = std::min(bytes.size(), size_t(screen::ScrambleLength));
    for (size_t k = 0; k < n; ++k) bytes[k] ^= screen::ScrambleTable[k];
}

bool WriteImage(const Context& ctx, const std::string& name, cairo_surface_t* surface) {
    // Cairo returns a surface in an error state rather than null when creation fails, so the
    // status is checked too.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        Error("%s: no picture to write", name.c_str());
        return false;
    }
    std::vector<uint8_t> png = EncodePng(surface);
    if (png.empty()) {
        Error("%s: PNG encoding failed", name.c_str());
        return false;
    }
    if (const char* preview = std::getenv("QUILLOMAR_BUILDER_PREVIEW")) {
        // Plain PNGs to look at while drawing; never part of the data.
        std::filesystem::create_directories(preview);
        std::ofstream(std::filesystem::path(preview) / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Works in place, so the readable preview has to be written before this.
    Scramble(png);
    return WriteBytes(ctx, name, png);
}

// Fills rows from left to right in the given order, so result i belongs to size i. Widths 300, 200
// and 100, all 20 high: the second lands at x = 301 and ends at 501; the third would end at 602,
// past 512, so it starts a new row at y = 21.
std::vector<Rect> PackSheet(const std::vector<Rect>& sizes, int& sheetWidth, int& sheetHeight) {
    constexpr int MaxRow = 512;
    constexpr int Gap = 1;
    std::vector<Rect> placed;
    int x = 0, y = 0, rowHeight = 0;
    // Starting at 1 gives an empty list a 1 by 1 sheet, since EncodePng rejects a zero size.
    sheetWidth = 1;
    sheetHeight = 1;
    for (const Rect& s : sizes) {
        // The test for x > 0 lets a frame wider than MaxRow take a row of its own instead of
        // leaving an empty one before it; the sheet then grows wider than 512.
        if (x > 0 && x + s.w > MaxRow) {
            x = 0;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
        placed.push_back(Rect{x, y, s.w, s.h});
        sheetWidth = std::max(sheetWidth, x + s.w);
        sheetHeight = std::max(sheetHeight, y + s.h);
        rowHeight = std::max(rowHeight, s.h);
        x += s.w + Gap;
    }
    return placed;
}

bool WriteSheet(const Context& ctx, const std::string& imageName, const std::string& tableName,
                const std::vector<cairo_surface_t*>& frames) {
    // The frames stay the caller's: they are only read here, and the table lists them in the order
    // given.
    std::vector<Rect> sizes;
    for (cairo_surface_t* f : frames) {
        if (!f || cairo_surface_status(f) != CAIRO_STATUS_SUCCESS) {
            Error("%s: frame %zu missing", imageName.c_str(), sizes.size());
            return false;
        }
        sizes.push_back(
            Rect{0, 0, cairo_image_surface_get_width(f), cairo_image_surface_get_height(f)});
    }
    int w = 0, h = 0;
    std::vector<Rect> rects = PackSheet(sizes, w, h);
    cairo_surface_t* sheet = NewSurface(w, h);
    cairo_t* cr = cairo_create(sheet);
    for (size_t i = 0; i < frames.size(); ++i) {
        // The offset puts the frame's top-left corner on its place in the sheet, and the rectangle
        // limits the fill to that place.
        cairo_set_source_surface(cr, frames[i], rects[i].x, rects[i].y);
        cairo_rectangle(cr, rects[i].x, rects[i].y, rects[i].w, rects[i].h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // If the image fails, the table is not written. The result is kept so that the sheet is
    // released either way.
    const bool ok = WriteImage(ctx, imageName, sheet) && WriteFrameTable(ctx, tableName, rects);
    cairo_surface_destroy(sheet);
    return ok;
}

// ---------------------------------------------------------------------------------
// Bitmap index

bool ParseBitmapIndex(const std::string& text, std::vector<BitmapIndexEntry>& entries,
                      std::string& error) {
    // Entries are added as their lines pass, so after a failure the list holds those before the
    // bad line.
    entries.clear();
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        long id = 0, number = 0;
        if (!(fields >> id)) {
            // No number could be read: a blank or comment-only line is skipped, anything else is
            // an error. The \r covers Windows line endings, as the file is opened in binary mode.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            error = "line " + std::to_string(lineNumber) + ": expected a bitmap id";
            return false;
        }
        std::string rest;
        // Exactly two numbers are allowed: "12 27" passes, while "12" and "12 27 x" are both
        // refused.
        if (!(fields >> number) || (fields >> rest)) {
            error = "line " + std::to_string(lineNumber) + ": expected \"<bitmap id> <file>\"";
            return false;
        }
        if (id < 1 || id > 65535) {
            error = "line " + std::to_string(lineNumber) + ": bitmap id out of range";
            return false;
        }
        // The game caches index bitmaps in 100 slots by file number 27..126.
        if (number < 27 || number > 126) {
            error = "line " + std::to_string(lineNumber) + ": file number must be 27..126";
            return false;
        }
        // Ids and file numbers must pair one to one, or two bitmaps would land in one file. With
        // at most 100 file numbers, a plain scan is enough.
        for (const BitmapIndexEntry& e : entries) {
            if (e.id == id || e.fileNumber == number) {
                error =
                    "line " + std::to_string(lineNumber) + ": bitmap id or file number used twice";
                return false;
            }
        }
        entries.push_back(BitmapIndexEntry{uint16_t(id), int(number)});
    }
    return true;
}

// Read once for each assets directory and then kept, so later edits to the file go unnoticed by a
// running process. The reference stays valid because map entries do not move when others are
// added.
const std::vector<BitmapIndexEntry>& BitmapIndex(const Context& ctx) {
    static std::map<std::string, std::vector<BitmapIndexEntry>> loaded;
    auto it = loaded.find(ctx.assetsDir);
    if (it != loaded.end()) return it->second;
    const std::string path = ctx.assetsDir + "/bmps.txt";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Error("cannot read %s", path.c_str());
        // Callers get a reference and no way to learn of a failure, so an unreadable or malformed
        // index ends the program.
        std::exit(1);
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<BitmapIndexEntry> entries;
    std::string error;
    if (!ParseBitmapIndex(text.str(), entries, error)) {
        Error("%s: %s", path.c_str(), error.c_str());
        std::exit(1);
    }
    return loaded.emplace(ctx.assetsDir, std::move(entries)).first->second;
}

// Returns -1 for an unlisted id, which cannot clash with a real file number, as those start at 27.
int IndexFileNumber(const Context& ctx, int bitmapId) {
    for (const BitmapIndexEntry& e : BitmapIndex(ctx))
        if (e.id == bitmapId) return e.fileNumber;
    return -1;
}

// A 16-bit count, then 52 bytes per entry: the file name in 50 zero-padded bytes and the id in 2.
// One entry makes 54 bytes in all.
std::vector<uint8_t> EncodeBitmapIndex(const std::vector<BitmapIndexEntry>& entries) {
    std::vector<uint8_t> out;
    PutU16(out, uint16_t(entries.size()));
    for (const BitmapIndexEntry& e : entries) {
        const std::string name = DataName(e.fileNumber);
        char field[50] = {};
        // Copies at most 49 bytes, so the name always ends in a zero.
        std::memcpy(field, name.data(), std::min(name.size(), sizeof field - 1));
        out.insert(out.end(), field, field + sizeof field);
        PutU16(out, e.id);
    }
    return out;
}

// Drawing code names a bitmap by its id alone; the index decides which file it goes to, so an id
// has to be listed there before it can be written.
bool WriteIndexBitmap(const Context& ctx, int bitmapId, cairo_surface_t* surface) {
    const int number = IndexFileNumber(ctx, bitmapId);
    if (number < 0) {
        Error("bitmap %d is not in assets/bmps.txt", bitmapId);
        return false;
    }
    return WriteImage(ctx, DataName(number), surface);
}

namespace {

// Written as is, neither compressed nor scrambled. An empty index still gives a file, with just
// the zero count.
bool BuildBitmapIndex(const Context& ctx) {
    return WriteBytes(ctx, "bmps", EncodeBitmapIndex(BitmapIndex(ctx)));
}

}  // namespace

BUILDER_STEP("00-bmps", BuildBitmapIndex);

}  // namespace builder
