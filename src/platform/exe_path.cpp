/*
 * Asks the kernel's /proc link for the program's own path, giving an empty string on failure.
 */
#include "platform/exe_path.h"

#include <unistd.h>

namespace platform {

std::string OwnExecutablePath() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace platform
