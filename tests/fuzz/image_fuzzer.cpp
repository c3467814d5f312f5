// libFuzzer harness for the image path: the descrambler and the PNG decoder, then the
// conversion to the screen's format that every loaded image goes through.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "screen/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartHeadlessScreen();
    SDL_RWops* stream = SDL_RWFromConstMem(data, int(size));  // null for no bytes
    SDL_Surface* decoded = screen::DecodePng(stream);
    if (stream != nullptr) SDL_RWclose(stream);
    if (decoded != nullptr) {
        fuzz::Check(uint64_t(decoded->w) * uint64_t(decoded->h) <= 1024 * 1024);
        SDL_FreeSurface(decoded);
    }
    // The same bytes as a file, through the loader the game calls.
    std::string path = fuzz::WriteInput("image", data, size);
    if (SDL_Surface* loaded = screen::LoadImage(path.c_str())) SDL_FreeSurface(loaded);
    return 0;
}
