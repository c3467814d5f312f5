// libFuzzer harness for the reader of "bmps": whole entries only, every name ends
// within its 50 bytes, and the look-ups by id stay within the table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "runtime/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> copy(data, data + size);
    runtime::BitmapIndexTable index = {};
    runtime::ParseBitmapIndex(copy.data(), size, index);
    fuzz::Check(size_t(index.count) * runtime::BitmapEntrySize <= size);
    for (int i = 0; i < index.count; ++i)
        fuzz::Check(std::memchr(index.names[i], 0, runtime::BitmapNameSize) != nullptr);
    runtime::ReleaseBitmapIndex(runtime::BitmapIndex);
    runtime::BitmapIndex = index;
    char name[runtime::BitmapNameSize + 8];
    for (int i = 0; i < index.count && i < 64; ++i)
        runtime::BitmapFileName(index.ids[i], name, sizeof name);
    runtime::BitmapFileName(0xFFFF, name, sizeof name);
    runtime::ReleaseBitmapIndex(runtime::BitmapIndex);
    return 0;
}
