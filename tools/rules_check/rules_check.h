// Old against new: the first version's rules (reference_rules.h) and the game's engine
// answer the same lines, and every answer must be the same byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rules_check {

struct Outcome {
    uint64_t lines = 0;
    uint64_t differences = 0;
    std::vector<std::string> examples;  // the first few differing lines with both answers
};

// One random line: mostly valid sheets and dice, sometimes a line changed at random
// characters (so the refusals are compared too).
std::string RandomLine(uint64_t& state);

// count random lines from seed, spread over threads.
Outcome CheckRandomLines(uint64_t count, uint64_t seed, int threads);

// The sheet patterns of the small table: which combinations are open, with the
// scores of the filled ones.
std::vector<std::vector<int16_t>> SheetPatterns();

// Every one of the 7776 throws against every sheet pattern, with rolls made 0..3
// and rolls left 0, 1 and 4; also the game's own calls (through its dice source and
// a seat) against the lines' answers.
Outcome CheckEveryThrow(const std::vector<std::vector<int16_t>>& sheets);

// Compares one line; true when both agree.
bool SameAnswer(const std::string& line, Outcome& outcome);

}  // namespace rules_check
