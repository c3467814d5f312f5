// The kit's font manager and the loading of its TrueType font from a data file.
#include "kit/fonts.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "kit/kit.h"
#include "platform/files.h"

namespace kit {
namespace {

// Far above any real font; a damaged length must not make us allocate gigabytes.
constexpr uint32_t MaxFontBytes = 32u << 20;

struct FontData {
    const uint8_t* data;
    size_t size;
};

// Process-wide and never destroyed: the opened faces live until the end.
std::map<std::string, FontData>& Registry() {
    static auto* fonts = new std::map<std::string, FontData>;
    return *fonts;
}

std::string& DefaultName() {
    static auto* name = new std::string(DefaultFontName);
    return *name;
}

std::map<std::pair<int, int>, TTF_Font*>& Cache() {
    static auto* cache = new std::map<std::pair<int, int>, TTF_Font*>;
    return *cache;
}

void DropCache() {
    for (auto& entry : Cache()) {
        if (entry.second != nullptr) TTF_CloseFont(entry.second);
    }
    Cache().clear();
}

}  // namespace

bool RegisterFont(const char* name, const uint8_t* data, size_t size) {
    if (name == nullptr || data == nullptr || size == 0) return false;
    Registry()[name] = FontData{data, size};
    if (DefaultName() == name) DropCache();
    return true;
}

void SetDefaultFontName(const char* name) {
    if (name == nullptr || DefaultName() == name) return;
    DefaultName() = name;
    DropCache();
}

const char* GetDefaultFontName() {
    return DefaultName().c_str();
}

bool HaveDefaultFont() {
    return Registry().count(DefaultName()) != 0;
}

TTF_Font* GetFont(int pixelSize, int style) {
    if (pixelSize < 4) pixelSize = 4;
    if (pixelSize > 200) pixelSize = 200;
    auto key = std::make_pair(pixelSize, style);
    auto& cache = Cache();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    auto font = Registry().find(DefaultName());
    if (font == Registry().end()) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        std::fprintf(stderr, "TTF_Init: %s\n", TTF_GetError());
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(font->second.data, static_cast<int>(font->second.size));
    TTF_Font* face = rw != nullptr ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (face == nullptr) {
        std::fprintf(stderr, "TTF_OpenFontRW: %s\n", TTF_GetError());
    } else {
        TTF_SetFontStyle(face, style);
    }
    cache[key] = face;
    return face;
}

void ReleaseFaces() {
    DropCache();
}

bool ReadFontData(const char* path, uint8_t** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    // gzopen would wait for a FIFO's writer for ever.
    int fd = platform::OpenForReading(path);
    if (fd < 0) return false;
    gzFile file = gzdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return false;
    }
    uint8_t lengthBytes[4];
    bool ok = gzread(file, lengthBytes, 4) == 4;
    uint32_t length = 0;
    if (ok) {
        length = uint32_t(lengthBytes[0]) | uint32_t(lengthBytes[1]) << 8 |
                 uint32_t(lengthBytes[2]) << 16 | uint32_t(lengthBytes[3]) << 24;
        ok = length > 0 && length <= MaxFontBytes;
    }
    uint8_t* buffer = nullptr;
    if (ok) {
        buffer = static_cast<uint8_t*>(std::malloc(length));
        ok = buffer != nullptr && gzread(file, buffer, length) == static_cast<int>(length);
    }
    gzclose(file);
    if (!ok) {
        std::free(buffer);
        return false;
    }
    *data = buffer;
    *size = length;
    return true;
}

bool LoadFontFile(const char* path) {
    uint8_t* data = nullptr;
    size_t size = 0;
    if (!ReadFontData(path, &data, &size)) {
        std::fprintf(stderr, "cannot read the font file %s\n", path);
        return false;
    }
    // Kept while it is the loaded font: the opened faces read from it. Registering
    // its successor drops those faces, so the one before can go then.
    static uint8_t* loaded = nullptr;
    RegisterFont(DefaultFontName, data, size);
    SetDefaultFontName(DefaultFontName);
    std::free(loaded);
    loaded = data;
    return true;
}

}  // namespace kit
