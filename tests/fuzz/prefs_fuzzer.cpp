// libFuzzer harness for the reader of "prefs": any file decodes to values in range
// and encodes back to what decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "persist/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that the sanitizer sees any read past the file's end.
    std::vector<uint8_t> copy(data, data + size);
    persist::Preferences prefs;
    persist::Repairs repairs;
    persist::DecodePreferences(copy.data(), size, prefs, &repairs);
    fuzz::Check(prefs.VolumeLevel <= 7 && prefs.GameSpeed >= 2 && prefs.GameSpeed <= 8);
    uint8_t bytes[persist::PreferencesSize];
    persist::EncodePreferences(prefs, bytes);
    persist::Preferences again;
    persist::Repairs none;
    persist::DecodePreferences(bytes, sizeof bytes, again, &none);
    fuzz::Check(none.empty() && std::memcmp(&prefs, &again, sizeof prefs) == 0);
    return 0;
}
