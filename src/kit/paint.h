// Drawing helpers shared by the kit's widgets: fills, frames, bevels and TrueType text.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "kit/kit.h"

namespace kit::paint {

void Fill(SDL_Surface* target, int x, int y, int w, int h, Colour c);
void Frame(SDL_Surface* target, int x, int y, int w, int h, Colour c);
// A raised (or sunken) box: light top-left edges, dark bottom-right edges.
void Bevel(SDL_Surface* target, int x, int y, int w, int h, Colour face, bool sunken);
// A filled triangle pointing up or down, centred in the box.
void Arrow(SDL_Surface* target, int x, int y, int w, int h, bool up, Colour c);

// Characters outside the basic plane show as the replacement character.
std::u16string ToUtf16(const std::u32string& text);
int TextWidth(TTF_Font* font, const std::u16string& text);
// Blends the text onto the target with its top-left corner at (x, y).
void Text(SDL_Surface* target, TTF_Font* font, const std::u16string& text, int x, int y, Colour c);

}  // namespace kit::paint
