// Pictures by bitmap id: the sprite sheets, the two full-screen pictures and the cache of
// pictures named by the bitmap index; loaded on first use, released on low memory.
#pragma once

#include <cstdint>

namespace screen {

constexpr int BitmapCacheSlots = 100;
constexpr int FirstCachedNumber = 27;

// Draws the bitmap at (x, y). Sheet bitmaps and pictures ignore absolute; index bitmaps
// are relative to the active form unless absolute. width and height, when given, get
// the size drawn (give both or neither). Unknown or unloadable ids draw nothing.
void DrawBitmapById(uint16_t id, int16_t x, int16_t y, int16_t* width = nullptr,
                    int16_t* height = nullptr, bool absolute = false);
void DrawBitmapAtOrigin(uint16_t id);

// Size of any bitmap id (sheet frame, picture or index image); 0 x 0 when unknown.
// Returns 1.
int GetBitmapSize(uint16_t id, int16_t* width, int16_t* height);

void ReleaseImageMemory();
bool HasFreeMemory(uint32_t threshold);

// A screen opens: the sheets and full-screen pictures of other screens are released (a
// sheet is loaded again when something draws from it), so that only the opening
// screen's own are held: the sheet of its button faces, its background, and the sheet
// of the intro's title cards, which has its own release rule.
void KeepOnlyPicturesOf(uint16_t firstButtonBitmap, uint16_t background);

// Releases everything loaded (tests, and a fresh data directory).
void ReleaseAllBitmaps();
// Whether the sheet serving id is loaded (tests and measurements).
bool IsSheetLoaded(uint16_t id);
// Bytes of pixels held by loaded sheets, pictures and cached images.
uint64_t LoadedImageBytes();

}  // namespace screen

namespace screen {
// Replaces the memory status behind HasFreeMemory (tests); null restores it.
void SetMemoryProbe(uint64_t (*probe)());
}  // namespace screen
