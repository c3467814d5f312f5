// Image data files (PNG whose first bytes are scrambled) decoded into display-format
// surfaces with magenta transparent, and the frame tables that cut images into frames.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

struct png_struct_def;

namespace screen {

// One rectangle of a frame table, the layout of SDL's rectangle record.
struct FrameRect {
    int16_t x;
    int16_t y;
    uint16_t w;
    uint16_t h;
};
static_assert(sizeof(FrameRect) == 8);

// The caller releases the surface with SDL_FreeSurface. Null, with one line on
// stderr, when the file is missing or cannot be decoded or converted.
SDL_Surface* LoadImage(const char* path);

// Decodes a scrambled PNG stream; the stream stays open. Null for no stream.
SDL_Surface* DecodePng(SDL_RWops* stream);

// libpng read function: reads from the SDL stream in the I/O pointer and
// descrambles what lies below the scramble length.
void DescrambleRead(png_struct_def* png, uint8_t* data, size_t length);

// XORs a buffer read at stream offset position with the scramble table.
void Descramble(uint8_t* data, size_t length, long position);

// Reads a frame table file. Returns a malloc'd array (release with free) holding the
// records present; count gets their number. A missing file gives null and count 0;
// a short file gives the complete records it holds, never more than its count.
FrameRect* LoadFrameTable(const char* path, int* count = nullptr);

// Reads at most capacity records into the caller's buffer; returns the number read
// (0 for a missing file).
int ReadFrameTable(const char* path, FrameRect* buffer, int capacity);

}  // namespace screen
