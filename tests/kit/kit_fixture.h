// Shared set-up of the kit tests: the system's DejaVu Sans as the default font, pictures.
#pragma once

#include <SDL.h>

#include <string>

namespace kittest {

// Registers DejaVu Sans once; false when the font file is not installed.
bool UseSystemFont();
// A 240 x 320 surface of the screen's format filled with a colour.
SDL_Surface* MakeScreen(uint8_t r, uint8_t g, uint8_t b);
// Writes a PNG under the build's test-output folder; returns its path.
std::string SavePicture(SDL_Surface* surface, const char* name);
// The same for a rectangle of it, enlarged by a whole factor (to judge small widgets).
std::string SaveZoomed(SDL_Surface* surface, SDL_Rect rect, int factor, const char* name);
std::string ReadAsset(const char* relative);

}  // namespace kittest
