// Immediate drawing onto the draw target: blits with their display updates, draw batches,
// off-screen surfaces in the display format, the fill colour and raw pixel reads.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace screen {

struct FrameRect;

// Red, green and blue in bytes 1 to 3 of one little-endian word; byte 0 is ignored.
using PackedColour = uint32_t;

constexpr PackedColour MakePackedColour(uint8_t red, uint8_t green, uint8_t blue) {
    return (uint32_t(red) << 8) | (uint32_t(green) << 16) | (uint32_t(blue) << 24);
}

SDL_Surface* SetDrawTarget(SDL_Surface* surface);
SDL_Surface* GetDrawTarget();

// Requests a display update of the draw target's rectangle (only the screen reaches
// the display; requests for an off-screen target are dropped).
void UpdateRegion(int x, int y, int width, int height);
void UpdateScreen();

// One flag and one rectangle: batches do not nest.
void BeginDrawBatch(const SDL_Rect& rect);
void EndDrawBatch();
void BeginScreenBatch();
void EndScreenBatch();
bool UpdatesDeferred();

void BlitAt(SDL_Surface* surface, int16_t x, int16_t y);
void BlitSized(SDL_Surface* surface, int16_t x, int16_t y, uint16_t width, uint16_t height);
void BlitFrame(const FrameRect& frame, int16_t x, int16_t y, SDL_Surface* sheet);
void BlitPart(int16_t sourceX, int16_t sourceY, uint16_t width, uint16_t height, int16_t x,
              int16_t y, SDL_Surface* surface);
// Copies the draw target's rectangle to (0, 0) of the surface; no display update.
void CopyFromTarget(SDL_Surface* surface, int16_t x, int16_t y, uint16_t width, uint16_t height);
// BlitAt, then releases the surface.
void RestoreRegion(SDL_Surface* surface, int16_t x, int16_t y);

// A surface in the display's format (32-bit when no display is open). Never null
// while SDL can allocate memory.
SDL_Surface* CreateSurface(int width, int height);
SDL_Surface* SaveRegion(const SDL_Rect& rect);

uint32_t SetFillColour(PackedColour colour);
// Fills with the fill colour; no display update.
void FillRectangle(const SDL_Rect& rect);
uint32_t ReadPixel(SDL_Surface* surface, int x, int y);

}  // namespace screen
