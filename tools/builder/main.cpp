// quillomar-builder: writes every data file of the game from the sources in assets/.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "builder.h"

namespace {

namespace fs = std::filesystem;

// Runs the registered build steps from the command line and, on request, sorts their output into
// seed folders. main reads the options into a Context, then takes one of three paths: all steps
// plus seeds, all steps, or just the steps whose names start with a prefix. WriteFuzzSeeds reads
// the finished data files back from disk, so it must come after a full build. It picks a folder by
// a file's name, size and first bytes, and adds small hand-made records with fields set at fixed
// offsets. The exit code is 0 for success, 1 for a failed build and 2 for bad usage.
void WriteSeed(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// A file that can't be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Low byte first: 312 is 0x0138 and becomes 38 01. Higher bits are dropped. The braces build the
// string from two characters, so zero bytes are kept.
std::string Le16(unsigned value) {
    return std::string{char(value & 0xFF), char((value >> 8) & 0xFF)};
}

// The seed corpora of the fuzz harnesses (one folder each, named as the harness
// without "_fuzzer"): the data files just built, each to the harnesses of its reader,
// and small examples of the other inputs.
bool WriteFuzzSeeds(const builder::Context& ctx, const fs::path& seeds) {
    const fs::path data = ctx.outDir;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data, ec)) {
        if (!entry.is_regular_file()) continue;  // the icons' folder is no seed
        const std::string name = entry.path().filename().string();
        const std::string bytes = ReadBytes(entry.path());
        // 1F 8B is the gzip signature; the casts matter because char may be signed, and 0x8B would
        // then compare as negative.
        const bool gzip = bytes.size() > 2 && uint8_t(bytes[0]) == 0x1F && uint8_t(bytes[1]) == 0x8B;
        const bool numbered = name.size() == 2 && std::isdigit(uint8_t(name[0]));
        // Recognises a frame table by its size alone: a 2-byte count and 8 bytes per frame, so a
        // count of 3 needs exactly 26 bytes.
        const bool frames = numbered && bytes.size() >= 2 &&
                            bytes.size() == 2 + 8 * size_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
        if (name == "frm.rr") WriteSeed(seeds / "forms", name, bytes);
        if (name == "bmps") WriteSeed(seeds / "bitmap_index", name, bytes);
        if (name == "70") WriteSeed(seeds / "kit_font", name, bytes);
        // File 70 is gzip too, but has its own reader and so is kept out of this folder.
        if (gzip && name != "70") WriteSeed(seeds / "tips", name, bytes);
        if (frames) WriteSeed(seeds / "frame_table", name, bytes);
        // Images of the scrambled PNG kind, the small ones: the fuzzer mutates them fast.
        if (numbered && !gzip && !frames && bytes.size() < 8000 && bytes.compare(0, 4, "RIFF") != 0)
            WriteSeed(seeds / "image", name, bytes);
    }
    // The bitmap font: the length of its glyph table, the table, then its sheet.
    const std::string glyphs = ReadBytes(data / "14");
    // The length in front tells where the table ends and the sheet begins, as the two are joined
    // with nothing between them.
    WriteSeed(seeds / "bitmap_font", "14-15", Le16(unsigned(glyphs.size())) + glyphs +
                                                  ReadBytes(data / "15"));
    for (const auto& entry : fs::directory_iterator(fs::path(ctx.assetsDir) / "tips", ec))
        if (entry.path().extension() == ".rtf")
            WriteSeed(seeds / "rtf", entry.path().filename().string(), ReadBytes(entry.path()));

    // "prefs" as a first run writes it, and with other values.
    std::string prefs(24, '\0');
    prefs[4] = 3, prefs[7] = 2, prefs[8] = 1;
    WriteSeed(seeds / "prefs", "first-run", prefs);
    // Changes the same string again, so byte 8 keeps its 1 from the first seed.
    prefs[4] = 7, prefs[7] = 8, prefs[0] = 0x11;
    WriteSeed(seeds / "prefs", "loud-fast", prefs);
    // "prefsUns": one hall-of-fame entry and four seats, two of them in a game.
    std::string game(444, '\0');
    game.replace(0, 2, Le16(1));
    game.replace(3, 4, "Anna");
    game.replace(12, 2, Le16(212));
    const unsigned time[8] = {2026, 12, 5, 18, 20, 15, 0, 0};
    // Eight 16-bit values, filling bytes 14 to 29.
    for (int i = 0; i < 8; ++i) game.replace(14 + 2 * i, 2, Le16(time[i]));
    for (int seat = 0; seat < 4; ++seat) {
        // Seats start at 172, 228, 284 and 340. The last byte set for a seat is at + 54, so the
        // fourth ends at 394, before the fields from 398 on.
        size_t at = 172 + 56 * size_t(seat);
        game.replace(at, 3, seat == 0 ? "Bob" : "Cy\0");
        game.replace(at + 12, 2, Le16(seat < 2 ? 0 : 1));
        // The first three of the 15 slots get 1, 2 and 3; the others get 0xFFFF, which is -1 as a
        // signed 16-bit number.
        for (int c = 0; c < 15; ++c) game.replace(at + 16 + 2 * c, 2, Le16(c < 3 ? c + 1 : 0xFFFF));
        game.replace(at + 48, 2, Le16(3));
        for (int d = 0; d < 5; ++d) game[at + 50 + d] = char(1 + d);
    }
    game.replace(398, 2, Le16(1400));
    game[400] = 1;
    game[422] = 1;
    WriteSeed(seeds / "prefsuns", "game", game);
    // "stats": a person and a computer of the same name (layout in docs/STATS.md).
    std::string stats = Le16(1) + Le16(2);
    for (int name = 0; name < 2; ++name) {
        std::string record(64, '\0');
        record.replace(0, 4, "Anna");
        // The one byte in which the two records differ; the name and all numbers are the same.
        record[8] = char(name);
        record.replace(10, 2, Le16(312));
        record.replace(12, 2, Le16(3));
        record.replace(16, 2, Le16(800));
        record.replace(20, 2, Le16(2));
        record.replace(24, 2, Le16(1));
        const unsigned recent[3] = {312, 250, 238};
        for (int r = 0; r < 3; ++r) record.replace(28 + 2 * r, 2, Le16(recent[r]));
        // Sets the low half of six 4-byte slots to 100 up to 105; the upper halves stay zero. The
        // last slot ends exactly at byte 64.
        for (int f = 0; f < 6; ++f) record.replace(40 + 4 * f, 2, Le16(100 + unsigned(f)));
        stats += record;
    }
    WriteSeed(seeds / "stats", "two-names", stats);
    WriteSeed(seeds / "registry", "store.ini",
              "; the registry store\n[\\SOFTWARE\\Apps\\Vantrel Quillomar]\n"
              "InstallDir=/usr/share/quillomar\nScale=2\n[Other]\nName = value\n");
    WriteSeed(seeds / "script", "menu",
              "seed 7\nwait 4000\ntap 120 200\nwait 600\ndown 10 20\nmove 30 40\nup 30 40\n"
              "key a\ntype Quill\nwait 100\n");
    WriteSeed(seeds / "analyse", "lines",
              "1 3 4 5 6 1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
              "3 3 3 3 3 1 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    builder::Context ctx;
#ifdef QUILLOMAR_SOURCE_DIR
    // A default built into the program by joining two string literals; --assets replaces it.
    ctx.assetsDir = QUILLOMAR_SOURCE_DIR "/assets";
#endif
    std::string only;
    std::string seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, fails the i + 1 test and ends in the usage
        // text.
        if ((arg == "--assets" || arg == "--out" || arg == "--only" || arg == "--fuzz-seeds") &&
            i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--assets")
                ctx.assetsDir = value;
            else if (arg == "--out")
                ctx.outDir = value;
            else if (arg == "--fuzz-seeds")
                seeds = value;
            else
                only = value;
        } else if (arg == "--list") {
            // Works without any directories, because the steps register themselves in static
            // initialisers before main starts. Arguments after --list are not looked at.
            for (const auto& step : builder::RegisteredSteps())
                std::printf("%s\n", step.name.c_str());
            return 0;
        } else {
            std::fprintf(stderr,
                         "usage: quillomar-builder --assets DIR --out DIR [--only STEP-PREFIX]\n"
                         "       quillomar-builder --assets DIR --out DIR --fuzz-seeds DIR\n"
                         "       quillomar-builder --list\n");
            return 2;
        }
    }
    if (ctx.outDir.empty() || ctx.assetsDir.empty()) {
        builder::Error("both --assets and --out are needed");
        return 2;
    }
    // Seeds are written only if all steps pass, since && stops at the first false. This path comes
    // first, so --only has no effect together with --fuzz-seeds.
    if (!seeds.empty()) return builder::RunAllSteps(ctx) && WriteFuzzSeeds(ctx, seeds) ? 0 : 1;
    if (only.empty()) return builder::RunAllSteps(ctx) ? 0 : 1;
    std::error_code ec;
    // The steps are called directly on this path, so the output folder is made here. With ec a
    // failure doesn't throw.
    std::filesystem::create_directories(ctx.outDir, ec);
    bool ok = true, ran = false;
    for (const auto& step : builder::RegisteredSteps()) {
        // Compares only as many characters as were given: 3 or 30-kit picks 30-kit-font. Steps
        // that a chosen one depends on are not added, so their output must already be there.
        if (step.name.compare(0, only.size(), only) != 0) continue;
        ran = true;
        // A failure is remembered but doesn't stop the later matching steps.
        if (!step.function(ctx)) {
            builder::Error("step %s failed", step.name.c_str());
            ok = false;
        }
    }
    if (!ran) builder::Error("no step starts with %s", only.c_str());
    // A prefix that matches nothing counts as a failure, so a mistyped name can't pass for a
    // successful build.
    return ok && ran ? 0 : 1;
}
