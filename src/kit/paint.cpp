// Drawing helpers shared by the kit's widgets.
#include "kit/paint.h"

#include <algorithm>
#include <vector>

namespace kit::paint {

void Fill(SDL_Surface* target, int x, int y, int w, int h, Colour c) {
    if (target == nullptr || w <= 0 || h <= 0) return;
    SDL_Rect r{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
               static_cast<Uint16>(h)};
    SDL_FillRect(target, &r, SDL_MapRGB(target->format, c.r, c.g, c.b));
}

void Frame(SDL_Surface* target, int x, int y, int w, int h, Colour c) {
    Fill(target, x, y, w, 1, c);
    Fill(target, x, y + h - 1, w, 1, c);
    Fill(target, x, y, 1, h, c);
    Fill(target, x + w - 1, y, 1, h, c);
}

static Colour Shade(Colour c, int percent) {
    auto f = [percent](uint8_t v) {
        int out = percent >= 100 ? v + (255 - v) * (percent - 100) / 100 : v * percent / 100;
        return static_cast<uint8_t>(std::clamp(out, 0, 255));
    };
    return Colour{f(c.r), f(c.g), f(c.b), 255};
}

void Bevel(SDL_Surface* target, int x, int y, int w, int h, Colour face, bool sunken) {
    Fill(target, x, y, w, h, face);
    Colour light = Shade(face, 160);
    Colour dark = Shade(face, 55);
    if (sunken) std::swap(light, dark);
    Fill(target, x, y, w, 1, light);
    Fill(target, x, y, 1, h, light);
    Fill(target, x, y + h - 1, w, 1, dark);
    Fill(target, x + w - 1, y, 1, h, dark);
}

void Arrow(SDL_Surface* target, int x, int y, int w, int h, bool up, Colour c) {
    int half = std::max(1, std::min(w, h) / 3);
    int rows = half;
    int top = y + (h - rows) / 2;
    int cx = x + w / 2;
    for (int i = 0; i < rows; ++i) {
        int spread = up ? i : rows - 1 - i;
        Fill(target, cx - spread - 1, top + i, 2 * spread + 2, 1, c);
    }
}

std::u16string ToUtf16(const std::u32string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) out.push_back(c > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(c));
    return out;
}

int TextWidth(TTF_Font* font, const std::u16string& text) {
    if (font == nullptr || text.empty()) return 0;
    std::vector<Uint16> buffer(text.begin(), text.end());
    buffer.push_back(0);
    int w = 0;
    int h = 0;
    if (TTF_SizeUNICODE(font, buffer.data(), &w, &h) != 0) return 0;
    return w;
}

void Text(SDL_Surface* target, TTF_Font* font, const std::u16string& text, int x, int y, Colour c) {
    if (target == nullptr || font == nullptr || text.empty()) return;
    std::vector<Uint16> buffer(text.begin(), text.end());
    buffer.push_back(0);
    SDL_Color colour{c.r, c.g, c.b, 0};
    SDL_Surface* rendered = TTF_RenderUNICODE_Blended(font, buffer.data(), colour);
    if (rendered == nullptr) return;
    SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_BlitSurface(rendered, nullptr, target, &at);
    SDL_FreeSurface(rendered);
}

}  // namespace kit::paint
