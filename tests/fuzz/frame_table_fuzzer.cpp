// libFuzzer harness for the frame tables: never more records than the file holds, and
// none larger than the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "screen/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteInput("frames", data, size);
    int count = 0;
    screen::FrameRect* rects = screen::LoadFrameTable(path.c_str(), &count);
    fuzz::Check(size < 2 ? count == 0 : size_t(count) <= (size - 2) / 8);
    for (int i = 0; i < count; ++i) fuzz::Check(rects[i].w <= 240 && rects[i].h <= 320);
    std::free(rects);
    screen::FrameRect buffer[32];
    int read = screen::ReadFrameTable(path.c_str(), buffer, 32);
    fuzz::Check(read <= 32 && read <= count);
    return 0;
}
