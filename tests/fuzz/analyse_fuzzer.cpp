// libFuzzer harness for the line reader of quillomar-analyse. Not part of the normal
// build; with clang, from the repository's root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     tests/fuzz/analyse_fuzzer.cpp src/game/analysis.cpp src/game/combinations.cpp \
//     src/game/computer_choice.cpp -o /tmp/analyse_fuzzer
//   /tmp/analyse_fuzzer -max_len=256
// The gtest program test_game runs a few thousand mutated lines through the same reader
// in every test run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/analysis.h"
#include "persist/seats.h"

// The reader gives the matcher its own dice; the dice set and the stored seats are not
// linked here.
namespace game {
uint8_t GetDieValue(int16_t) {
    return 1;
}
}  // namespace game
namespace persist {
PlayerRecord Seats[SeatCount];
}  // namespace persist

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    std::string out, error;
    game::AnalyseLine(line.c_str(), out, error);
    return 0;
}
