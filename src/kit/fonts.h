// The kit's font manager: TrueType data kept in memory under a name, opened by size and style.
#pragma once

#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>

namespace kit {

constexpr const char* DefaultFontName = "my_font";

// Keeps the data for the life of the process (it is not copied).
bool RegisterFont(const char* name, const uint8_t* data, size_t size);
void SetDefaultFontName(const char* name);
const char* GetDefaultFontName();
bool HaveDefaultFont();

// An opened face of the default font at a pixel size and TTF style; cached, never closed
// by the caller. Null when no font is registered or it cannot be opened.
TTF_Font* GetFont(int pixelSize, int style = TTF_STYLE_NORMAL);
// Closes the opened faces (GetFont opens them again when asked): a screen without the
// kit's widgets needs none. The font data stays.
void ReleaseFaces();

// Reads a font data file into memory: a gzip stream of a 4-byte LE length and that many
// bytes. The length is bounded; a short or damaged file gives false.
bool ReadFontData(const char* path, uint8_t** data, size_t* size);

}  // namespace kit
