// libFuzzer harness for the reader of "stats": any file decodes to names whose totals fit
// together, and encodes back to what decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "persist/stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that the sanitizer sees any read past the file's end.
    std::vector<uint8_t> copy(data, data + size);
    static persist::StatisticsRecord record, again;
    persist::Repairs repairs;
    persist::DecodeStatistics(copy.data(), size, record, &repairs);
    fuzz::Check(record.count <= persist::StatisticsCapacity);
    for (int i = 0; i < record.count; ++i) {
        const persist::NameStatistics& s = record.names[i];
        fuzz::Check(s.name[7] == '\0' && s.computer <= 1 && s.best <= persist::MaxSheetTotal);
        fuzz::Check(s.bonusGames <= s.games && s.generalGames <= s.games);
    }
    std::vector<uint8_t> bytes = persist::EncodeStatistics(record);
    persist::Repairs none;
    persist::DecodeStatistics(bytes.data(), bytes.size(), again, &none);
    fuzz::Check(none.empty() && again.count == record.count);
    std::vector<uint8_t> twice = persist::EncodeStatistics(again);
    fuzz::Check(twice == bytes);
    return 0;
}
