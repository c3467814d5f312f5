// libFuzzer harness for the script reader: any text is parsed into actions or lines
// said to be not understood. The actions are not run (a script may write shots).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    platform::StartScriptFromText(text.c_str());
    uint32_t seed = 0;
    platform::ScriptSeed(seed);
    platform::StopScript();
    return 0;
}
