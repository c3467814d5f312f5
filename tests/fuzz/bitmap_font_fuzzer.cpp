// libFuzzer harness for the bitmap font: its glyph table (data file 14) and its sheet
// (data file 15) from the input, then measuring and drawing every character with it.
// The input's first two bytes say how many of the rest are the glyph table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "runtime/shell.h"
#include "screen/draw.h"
#include "screen/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::StartHeadlessScreen();
    if (size < 2) return 0;
    size_t tableSize = size_t(data[0] | (data[1] << 8));
    if (tableSize > size - 2) tableSize = size - 2;
    std::snprintf(runtime::DataDir, runtime::DataDirSize, "%s/", fuzz::Scratch().c_str());
    fuzz::WriteInput("14", data + 2, tableSize);
    fuzz::WriteInput("15", data + 2 + tableSize, size - 2 - tableSize);

    SDL_Surface* target = screen::CreateSurface(240, 320);
    screen::SetDrawTarget(target);
    screen::RegisterBitmapFont(0, 9001);
    screen::SelectFont(9001);
    char all[256];
    for (int i = 0; i < 255; ++i) all[i] = char(i + 1);
    all[255] = '\0';
    screen::TextWidth(all);
    screen::FitChars(all, 120);
    screen::CountLines(all, 100);
    screen::DrawChars(all, 255, 3, 5);
    SDL_Rect rect{0, 0, 240, 320};
    screen::DrawTextInRect(all, rect, 0, 0);
    screen::ReleaseBitmapFonts();
    screen::SetDrawTarget(nullptr);
    SDL_FreeSurface(target);
    return 0;
}
