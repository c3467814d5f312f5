// Where the program's own files are: the build's folders for a program run from its
// build tree, else the installed layout beside the program (so a staged or moved
// installation finds its files too).
#pragma once

#include <string>

namespace platform {

// True when this program is the one in its build tree (or a test program there).
bool RunsFromBuildTree();

// The data folder the game uses when the registry store names none.
std::string BuiltInDataDir();

// The power driver library to load.
std::string BuiltInDriverPath();

}  // namespace platform
