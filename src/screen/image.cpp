// Image data files: scrambled PNG through libpng into display-format surfaces, and
// frame tables read record by record.
#include "screen/image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/display.h"
#include "platform/files.h"
#include "screen/scramble_table.h"

namespace screen {

// The table is indexed by stream position, not buffer position, so the result does not depend on
// how libpng splits its reads. A 10-byte read starting 4 bytes before ScrambleLength changes its
// first 4 bytes only. XOR is its own inverse, so a second call with the same arguments restores
// the data.
void Descramble(uint8_t* data, size_t length, long position) {
    if (!data || position < 0 || position > ScrambleLength) return;
    const long end =
        position + long(length) < ScrambleLength ? position + long(length) : ScrambleLength;
    for (long k = position; k < end; ++k) data[k - position] ^= ScrambleTable[size_t(k)];
}

void DescrambleRead(png_struct_def* png, uint8_t* data, size_t length) {
    SDL_RWops* stream = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    // Must be taken before the read, which moves the stream on; Descramble needs the offset of the
    // first byte.
    const long position = SDL_RWtell(stream);
    const size_t got = size_t(SDL_RWread(stream, data, 1, int(length)));
    if (got < length) {
        // libpng must not decode bytes the file does not hold.
        memset(data + got, 0, length - got);
        // Does not return: PngError jumps back to the setjmp in DecodePng, so a short read never
        // reaches Descramble.
        png_error(png, "Read Error");
    }
    Descramble(data, length, position);
}

namespace {

// The largest sheet holds a few screens' worth of pixels: a damaged header asking for
// more is refused before any pixel memory is taken.
constexpr png_uint_32 MaxImageSide = 16384;
// Bounds the area, where MaxImageSide bounds each side: 2048 by 512 is just allowed, while 16384
// by 65 passes the side limit and is refused here.
constexpr uint64_t MaxImagePixels = 1024 * 1024;

// Everything the decoder must still see after a libpng error jumps back.
struct DecodeState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The result, handed to the caller of DecodePng; Cleanup leaves it alone.
    SDL_Surface* surface = nullptr;
    png_bytep* rows = nullptr;
};

// Runs on both the normal and the error path, with whatever fields were filled by then; free
// accepts null rows.
void Cleanup(DecodeState& state) {
    if (state.png) png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    free(state.rows);
    state.rows = nullptr;
}

// Order matters: the header is read first, then the transformations are chosen, then
// png_read_update_info applies them to the info, and only after that can the surface be sized. A
// libpng error leaves this function by a jump, so anything that must be released belongs in state,
// not in a local.
void DecodeSteps(DecodeState& state) {
    png_structp png = state.png;
    png_infop info = state.info;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_read_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (uint64_t(width) * height > MaxImagePixels) png_error(png, "image larger than a sheet can be");
    png_set_strip_16(png);
    // Pixels of 1, 2 or 4 bits are spread to one byte each, so that a row can be written straight
    // into an 8-bit surface.
    png_set_packing(png);
    // Grey below 8 bits would otherwise come out as indexes 0..15 of a grey ramp.
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);

    // -1 means no colour key; otherwise a palette index, or a placeholder 0 until the surface's
    // format is known.
    int key = -1;
    png_color_16p transColour = nullptr;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep trans = nullptr;
        int transCount = 0;
        png_get_tRNS(png, info, &trans, &transCount, &transColour);
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            // A palette image can use a colour key only if exactly one entry is fully transparent
            // and the rest are opaque. Alphas 255, 0, 255 give key 1 and run to the end; 0, 255, 0
            // stop at the second zero and 255, 128 at the partial one, and the image is then
            // expanded to carry real alpha.
            int i = 0;
            for (; i < transCount; ++i) {
                if (trans[i] == 0) {
                    if (key >= 0) break;
                    key = i;
                } else if (trans[i] != 255) {
                    break;
                }
            }
            if (i < transCount) {
                key = -1;
                png_set_expand(png);
            }
        } else {
            key = 0;
        }
    }
    // Two channels would make a 16-bit surface below; as RGB with alpha the pixel has four
    // channels and fits the masks.
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Read again because the transformations change depth and colour type: a 4-bit palette image
    // now reports 8 bits, an expanded one is no longer a palette image.
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

    const int channels = png_get_channels(png, info);
    Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
    if (colourType != PNG_COLOR_TYPE_PALETTE) {
        rmask = 0xFF;
        gmask = 0xFF00;
        bmask = 0xFF0000;
        amask = channels == 4 ? 0xFF000000 : 0;
    }
    state.surface = SDL_CreateRGBSurface(SDL_SWSURFACE, int(width), int(height),
                                         bitDepth * channels, rmask, gmask, bmask, amask);
    if (!state.surface) return;
    if (key != -1) {
        if (colourType != PNG_COLOR_TYPE_PALETTE) {
            key = transColour ? int(SDL_MapRGB(state.surface->format, transColour->red & 0xFF,
                                               transColour->green & 0xFF, transColour->blue & 0xFF))
                              : 0;
        }
        SDL_SetColorKey(state.surface, SDL_SRCCOLORKEY, Uint32(key));
    }
    // malloc(0) may return null, which would look like a failure.
    state.rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * (height ? height : 1)));
    if (!state.rows) {
        SDL_FreeSurface(state.surface);
        state.surface = nullptr;
        return;
    }
    // The rows point into the surface, so libpng decodes in place. Stepping by pitch skips the
    // padding: at 24 bits, 5 pixels take 15 bytes but rows start 16 apart.
    for (png_uint_32 r = 0; r < height; ++r) {
        state.rows[r] = static_cast<png_bytep>(state.surface->pixels) + r * state.surface->pitch;
    }
    png_read_image(png, state.rows);
    png_read_end(png, info);

    SDL_Palette* palette = state.surface->format->palette;
    if (palette) {
        // A grey file has no palette chunk, so an identity ramp makes each byte its own
        // brightness.
        if (colourType == PNG_COLOR_TYPE_GRAY) {
            SDL_Color grey[256];
            for (int i = 0; i < 256; ++i) grey[i] = {Uint8(i), Uint8(i), Uint8(i), 0};
            SDL_SetColors(state.surface, grey, 0, 256);
        } else {
            png_colorp entries = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &entries, &count);
            if (count > 0) {
                // Keeps the copy within the local array.
                if (count > 256) count = 256;
                SDL_Color colours[256];
                for (int i = 0; i < count; ++i) {
                    colours[i] = {entries[i].red, entries[i].green, entries[i].blue, 0};
                }
                palette->ncolors = count;
                SDL_SetColors(state.surface, colours, 0, count);
            }
        }
    }
}

// libpng's complaints become SDL's error text, said once by the loader; its warnings
// (a damaged but readable file) are not for the player.
void PngError(png_structp png, png_const_charp message) {
    // The message goes in as an argument, so a per cent sign in it is not taken as a format.
    // libpng requires that its error handler not return, hence the jump.
    SDL_SetError("%s", message);
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

}  // namespace

SDL_Surface* DecodePng(SDL_RWops* stream) {
    if (!stream) return nullptr;
    DecodeState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (state.png) state.info = png_create_info_struct(state.png);
    if (!state.png || !state.info) {
        Cleanup(state);
        return nullptr;
    }
    // state lives outside the jump, so what was built before an error is still seen.
    DecodeState* volatile saved = &state;
    // Reached a second time when libpng fails. The surface is still null if the error came before
    // its creation; otherwise it is returned with the rows decoded so far.
    if (setjmp(png_jmpbuf(state.png))) {
        Cleanup(*saved);
        return saved->surface;
    }
    png_set_read_fn(state.png, stream, &DescrambleRead);
    // Set before DecodeSteps, because libpng checks the limits while it reads the header.
    png_set_user_limits(state.png, MaxImageSide, MaxImageSide);
    DecodeSteps(state);
    Cleanup(state);
    return state.surface;
}

SDL_Surface* LoadImage(const char* path) {
    // Opened without blocking and only when a regular file (a FIFO there waits for ever).
    FILE* file = platform::OpenFile(path, "rb");
    // SDL_TRUE makes the stream own the file, so SDL_RWclose closes both; fclose is needed only
    // when no stream was made.
    SDL_RWops* stream = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (file && !stream) fclose(file);
    // A null stream gives null, so a file that did not open is reported by the same branch as one
    // that did not decode.
    SDL_Surface* decoded = DecodePng(stream);
    if (stream) SDL_RWclose(stream);
    if (!decoded) {
        fprintf(stderr, "Couldn't load %s: %s", path ? path : "", SDL_GetError());
        return nullptr;
    }
    SDL_Surface* converted = SDL_DisplayFormat(decoded);
    SDL_FreeSurface(decoded);
    if (!converted) {
        fprintf(stderr, "Couldn't convert background: %s\n", SDL_GetError());
        return nullptr;
    }
    // A surface has one colour key, so magenta replaces any key carried over from the PNG. It is
    // mapped in the converted format, where blits compare it.
    SDL_SetColorKey(converted, SDL_SRCCOLORKEY, SDL_MapRGB(converted->format, 255, 0, 255));
    return converted;
}

namespace {

int16_t ReadInt16(const uint8_t* p) {
    // Low byte first, then the sign: bytes 0x10 0x01 give 272, 0xFF 0xFF give -1.
    return int16_t(p[0] | (p[1] << 8));
}

bool ReadRecord(FILE* file, FrameRect& rect) {
    uint8_t bytes[8];
    // An incomplete record leaves rect untouched and ends the callers' loops.
    if (fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    rect.x = ReadInt16(bytes);
    rect.y = ReadInt16(bytes + 2);
    rect.w = uint16_t(platform::ClipToScreenWidth(bytes[4] | (bytes[5] << 8)));
    rect.h = uint16_t(platform::ClipToScreenHeight(bytes[6] | (bytes[7] << 8)));
    return true;
}

// The count the file claims, cut to the whole records it holds; -1 when it has none.
int ReadCount(FILE* file) {
    uint8_t bytes[2];
    if (fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return -1;
    const int count = ReadInt16(bytes);
    long here = ftell(file);
    long records = 0;
    if (here >= 0 && fseek(file, 0, SEEK_END) == 0) {
        long end = ftell(file);
        // Ten records claimed in a file of 22 bytes: 20 bytes follow the count, so 2 whole records
        // are reported. This keeps a wrong count from sizing LoadFrameTable's allocation.
        records = end > here ? (end - here) / long(sizeof(FrameRect)) : 0;
        // Back to the first record, where ReadRecord goes on.
        fseek(file, here, SEEK_SET);
    }
    return count < 0 ? 0 : count < records ? count : int(records);
}

}  // namespace

FrameRect* LoadFrameTable(const char* path, int* count) {
    // Set first, so that a file that does not open leaves 0 behind.
    if (count) *count = 0;
    FILE* file = platform::OpenFile(path, "rb");
    if (!file) return nullptr;
    const int claimed = ReadCount(file);
    FrameRect* rects = nullptr;
    int read = 0;
    // Without records the result stays null even though the file exists.
    if (claimed > 0) {
        rects = static_cast<FrameRect*>(calloc(size_t(claimed), sizeof(FrameRect)));
        while (rects && read < claimed && ReadRecord(file, rects[read])) ++read;
    }
    fclose(file);
    if (count) *count = read;
    return rects;
}

int ReadFrameTable(const char* path, FrameRect* buffer, int capacity) {
    FILE* file = platform::OpenFile(path, "rb");
    if (!file) return 0;
    // The smallest of claim, capacity and readable records wins: 5 claimed with capacity 3 reads
    // 3. A null buffer reads none.
    const int claimed = ReadCount(file);
    int read = 0;
    while (buffer && read < claimed && read < capacity && ReadRecord(file, buffer[read])) ++read;
    fclose(file);
    return read;
}

}  // namespace screen
