// libFuzzer harness for the tips files as the program reads them: a gzip stream (or
// plain bytes, which gzip reading passes through), a length, then rich text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "kit/rtf.h"
#include "screens/tips.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteInput("tips", data, size);
    std::vector<char> text;
    if (screens::ReadTipsFile(path.c_str(), &text)) {
        kit::rtf::Document doc;
        kit::rtf::Parse(text.data(), text.size(), &doc);
    }
    return 0;
}
