// libFuzzer harness for the reader of "prefsUns": any file decodes to values in range,
// and what was decoded encodes and decodes again without a repair, to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "persist/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    persist::SavedGame saved;
    persist::Repairs repairs;
    persist::DecodeSavedGame(copy.data(), size, saved, &repairs);
    fuzz::Check(saved.hallOfFame.count <= 6);
    for (int i = 1; i < saved.hallOfFame.count; ++i)
        fuzz::Check(saved.hallOfFame.entries[i].total <= saved.hallOfFame.entries[i - 1].total);
    for (const persist::PlayerRecord& seat : saved.seats) {
        fuzz::Check(std::memchr(seat.name, 0, sizeof seat.name) != nullptr);
        fuzz::Check(seat.seatState >= 0 && seat.seatState <= 2);
        for (uint8_t die : seat.dice) fuzz::Check(die >= 1 && die <= 6);
    }
    fuzz::Check(saved.currentPlayer <= 3 && saved.gameInProgress <= 1);

    uint8_t bytes[persist::SavedGameSize];
    persist::EncodeSavedGame(saved, bytes);
    persist::SavedGame again;
    persist::Repairs none;
    persist::DecodeSavedGame(bytes, sizeof bytes, again, &none);
    fuzz::Check(none.empty());
    uint8_t bytesAgain[persist::SavedGameSize];
    persist::EncodeSavedGame(again, bytesAgain);
    fuzz::Check(std::memcmp(bytes, bytesAgain, sizeof bytes) == 0);
    return 0;
}
