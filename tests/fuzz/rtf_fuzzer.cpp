// libFuzzer harness for the rich-text reader of the tips. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>

#include "kit/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::rtf::Document doc;
    kit::rtf::Parse(reinterpret_cast<const char*>(data), size, &doc);
    return 0;
}
