// The rules checker behind quillomar-analyse: one line of dice and a score sheet in,
// the game's own scores, totals and computer choices out.
#pragma once

#include <string>

namespace game {

enum class AnalyseResult { Done, Blank, Bad };

// Input: d1..d5 made left s0..s14 (22 integers, -1 = open score).
// Done: out holds the answer line without a newline; Bad: error says why.
AnalyseResult AnalyseLine(const char* line, std::string& out, std::string& error);

// The reading alone: Done with the 22 fields, Blank, or Bad with the reason.
constexpr int AnalyseFieldCount = 22;
AnalyseResult ReadAnalyseLine(const char* line, long fields[AnalyseFieldCount], std::string& error);

}  // namespace game
