// The rules as the first version of the game worked them out, kept word for word (only
// its dice and score sheet are handed in instead of read from the game), so that the
// fast engine can be checked against it on any input.
#pragma once

#include <string>

namespace reference {

enum class Result { Done, Blank, Bad };

// The checker's answer to one line, exactly as the first version gave it.
Result AnalyseLine(const char* line, std::string& out, std::string& error);

}  // namespace reference
