// libFuzzer harness for the kit's font file (data file 70): gzip, a length, then the
// font itself, opened and used to measure text as the widgets do.
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "kit/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteInput("70", data, size);
    uint8_t* font = nullptr;
    size_t fontSize = 0;
    if (!kit::ReadFontData(path.c_str(), &font, &fontSize)) return 0;
    kit::RegisterFont("fuzz", font, fontSize);
    kit::SetDefaultFontName("fuzz");
    if (TTF_Font* face = kit::GetFont(12)) {
        int w = 0, h = 0;
        TTF_SizeUTF8(face, "Quillomar \xC3\xA9\xE2\x82\xAC", &w, &h);
    }
    // Another default closes the faces that read the data; then it can go.
    kit::SetDefaultFontName("none");
    std::free(font);
    return 0;
}
