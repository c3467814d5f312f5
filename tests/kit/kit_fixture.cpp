// Shared set-up of the kit tests.
#include "kit/kit_fixture.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "kit/fonts.h"
#include "platform/display.h"

namespace kittest {

// Gives the kit tests a known font, plain 32-bit surfaces to draw on, PNG output and access to
// asset files. UseSystemFont reads the font on the first successful call and later calls return at
// once; if the file is missing, each call tries again and returns false. A test normally calls it
// first, draws on a surface from MakeScreen, saves that with SavePicture or SaveZoomed, and frees
// the surface itself.
bool UseSystemFont() {
    static std::vector<uint8_t> data;
    if (data.empty()) {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (data.empty()) return false;
        // The bytes are in a static vector that isn't touched again after this, so the pointer
        // stays valid for later tests.
        kit::RegisterFont(kit::DefaultFontName, data.data(), data.size());
        kit::SetDefaultFontName(kit::DefaultFontName);
    }
    return true;
}

SDL_Surface* MakeScreen(uint8_t r, uint8_t g, uint8_t b) {
    SDL_Surface* s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 240, 320, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    return s;
}

std::string SavePicture(SDL_Surface* surface, const char* name) {
    std::string dir = QUILLOMAR_TEST_OUTPUT;
    // The result is ignored because the folder usually exists already. Only the last level of the
    // path is created.
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/" + name;
    platform::SaveSurfacePng(surface, path.c_str());
    return path;
}

// Copies pixels without smoothing: with factor 4 and rect.x 36, columns 0 to 3 of the enlargement
// all read column 36, and column 4 reads 37. Nothing is clipped, so the rectangle must lie inside
// the surface, which must have 32-bit pixels like those from MakeScreen.
std::string SaveZoomed(SDL_Surface* surface, SDL_Rect rect, int factor, const char* name) {
    SDL_Surface* big = SDL_CreateRGBSurface(SDL_SWSURFACE, rect.w * factor, rect.h * factor, 32,
                                            0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    SDL_LockSurface(surface);
    for (int y = 0; y < big->h; ++y) {
        for (int x = 0; x < big->w; ++x) {
            int sx = rect.x + x / factor;
            int sy = rect.y + y / factor;
            // The pitch is in bytes, so it is divided by 4 to step through rows of Uint32.
            Uint32 p = static_cast<Uint32*>(surface->pixels)[sy * surface->pitch / 4 + sx];
            static_cast<Uint32*>(big->pixels)[y * big->pitch / 4 + x] = p;
        }
    }
    SDL_UnlockSurface(surface);
    std::string path = SavePicture(big, name);
    SDL_FreeSurface(big);
    return path;
}

// A file that can't be opened gives an empty string, which callers test for.
std::string ReadAsset(const char* relative) {
    std::ifstream in(std::string(QUILLOMAR_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kittest
