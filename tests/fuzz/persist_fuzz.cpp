// libFuzzer harness for the readers of "prefs" and "prefsUns": any input decodes to
// values in range without reading outside it. Build by hand, for example:
//   clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -Isrc $(pkg-config --cflags sdl) \
//     tests/fuzz/persist_fuzz.cpp src/persist/prefs.cpp src/persist/seats.cpp \
//     src/platform/random.cpp src/platform/files.cpp -o persist_fuzz
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "persist/prefs.h"
#include "runtime/shell.h"

namespace runtime {
char DataDir[DataDirSize];
uint16_t LastFormId;
}  // namespace runtime
namespace game {
uint16_t CurrentPlayer;
uint8_t ThrowFlags[5];
UndoRecordData UndoRecord;
SavedControlsData SavedControls;
uint8_t GameInProgress;
uint32_t ComputerStep;
void StartRolling(int16_t, int16_t) {}
}  // namespace game

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that the sanitizer sees any read past the file's end.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    std::memcpy(copy, data, size);

    persist::Preferences prefs;
    persist::DecodePreferences(copy, size, prefs);
    Check(prefs.VolumeLevel <= 7 && prefs.GameSpeed >= 2 && prefs.GameSpeed <= 8);

    persist::SavedGame saved;
    persist::DecodeSavedGame(copy, size, saved);
    Check(saved.hallOfFame.count <= 6);
    for (const persist::PlayerRecord& seat : saved.seats) {
        Check(std::memchr(seat.name, 0, sizeof seat.name) != nullptr);
        Check(seat.seatState >= 0 && seat.seatState <= 2);
        for (uint8_t die : seat.dice) Check(die >= 1 && die <= 6);
    }
    Check(saved.currentPlayer <= 3 && saved.gameInProgress <= 1);

    // What was decoded encodes and decodes to the same record.
    uint8_t bytes[persist::SavedGameSize];
    persist::EncodeSavedGame(saved, bytes);
    persist::SavedGame again;
    persist::DecodeSavedGame(bytes, sizeof bytes, again);
    uint8_t bytesAgain[persist::SavedGameSize];
    persist::EncodeSavedGame(again, bytesAgain);
    Check(std::memcmp(bytes, bytesAgain, sizeof bytes) == 0);

    std::free(copy);
    return 0;
}
