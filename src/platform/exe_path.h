// The path of the running executable.
#pragma once

#include <string>

namespace platform {

// Full path of this program (from /proc/self/exe); empty when unknown.
std::string OwnExecutablePath();

}  // namespace platform
