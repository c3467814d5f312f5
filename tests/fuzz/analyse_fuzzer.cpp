// libFuzzer harness for the line reader of quillomar-analyse: any line gives an answer
// or an error, never a fault. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    std::string out, error;
    game::AnalyseLine(line.c_str(), out, error);
    return 0;
}
