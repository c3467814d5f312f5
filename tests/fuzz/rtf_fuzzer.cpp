// libFuzzer harness for the rich-text reader and the tips file reader. Not part of the
// normal build; with clang, from the repository's root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     tests/fuzz/rtf_fuzzer.cpp src/kit/rtf.cpp src/screens/tips_file.cpp \
//     src/platform/codepage.cpp -lz -o /tmp/rtf_fuzzer
//   mkdir -p /tmp/rtf_corpus && cp assets/tips/*.rtf /tmp/rtf_corpus/
//   /tmp/rtf_fuzzer -max_len=8192 /tmp/rtf_corpus
// The gtest program test_kit runs a few thousand mutated inputs through the same readers
// in every test run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/rtf.h"
#include "screens/tips.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::rtf::Document doc;
    kit::rtf::Parse(reinterpret_cast<const char*>(data), size, &doc);
    std::vector<char> text;
    if (screens::ParseTipsData(data, size, &text)) {
        kit::rtf::Parse(text.data(), text.size(), &doc);
    }
    return 0;
}
