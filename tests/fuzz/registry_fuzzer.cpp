// libFuzzer harness for the registry store: any text gives values or none, and an
// entry written into it is read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteInput("registry.ini", data, size);
    setenv("QUILLOMAR_REGISTRY", path.c_str(), 1);
    std::string text;
    platform::RegistryReadString(platform::GameRegistryKey, "InstallDir", text);
    long number = 0;
    platform::RegistryReadInt(platform::GameRegistryKey, "Scale", number);
    if (platform::RegistryWriteString(platform::GameRegistryKey, "FuzzValue", "42")) {
        fuzz::Check(platform::RegistryReadString(platform::GameRegistryKey, "FuzzValue", text));
        fuzz::Check(text == "42");
    }
    return 0;
}
