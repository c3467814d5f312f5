// The signal file and the error log: created without following links, private to the user.
#include "runtime/signal_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/device_root.h"

namespace runtime {
namespace {

// The paths are made once so that the sound streamer's passes never allocate.
char signalPath[4096];
char errorLogPath[4096];
std::once_flag pathsOnce;

void CopyPath(char* to, const std::string& from) {
    if (from.empty() || from.size() >= sizeof signalPath) {
        to[0] = 0;
        return;
    }
    std::memcpy(to, from.c_str(), from.size() + 1);
}

void MakePaths() {
    std::call_once(pathsOnce, [] {
        CopyPath(signalPath, platform::DeviceRootPath("buf"));
        CopyPath(errorLogPath, platform::DeviceRootPath("exiter"));
    });
}

// Create or truncate; a link planted at the name is refused, not followed.
void Replace(const char* path, const void* data, size_t size) {
    if (!path[0]) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ssize_t ignored = write(fd, data, size);
    (void)ignored;
    close(fd);
}

}  // namespace

void WriteSignalFile() {
    MakePaths();
    const char zeros[10] = {};
    Replace(signalPath, zeros, sizeof zeros);
}

bool ConsumeSignalFile() {
    MakePaths();
    return signalPath[0] && unlink(signalPath) == 0;
}

void LogError(int number) {
    MakePaths();
    char line[32];
    int length = std::snprintf(line, sizeof line, "error num %d", number);
    Replace(errorLogPath, line, static_cast<size_t>(length));
}

}  // namespace runtime
