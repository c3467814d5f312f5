#include "platform/user_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

std::string UserDataDir() {
    std::string dir;
    const char* chosen = std::getenv("QUILLOMAR_USER_DIR");
    const char* data = std::getenv("XDG_DATA_HOME");
    if (chosen && *chosen) {
        dir = chosen;
    } else if (data && *data == '/') {
        // The base directory rules ignore a relative XDG_DATA_HOME.
        dir = std::string(data) + "/quillomar";
    } else {
        const char* home = std::getenv("HOME");
        dir = std::string(home && *home ? home : ".") + "/.local/share/quillomar";
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string UserDataPath(const char* name) {
    return UserDataDir() + "/" + (name ? name : "");
}

bool PrepareUserDataDir(std::string& problem) {
    std::string dir = UserDataDir();
    // The parents as mkdir -p makes them (~/.local/share may not exist yet); the
    // folder itself is the player's alone.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), pos == dir.size() ? 0700 : 0755) != 0 && errno != EEXIST) {
            problem = std::strerror(errno);
            return false;
        }
    }
    struct stat info;
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        problem = "not a directory";
        return false;
    }
    // Writing is what the saves need; a trial file answers it whatever the mode bits say.
    std::string trial = dir + "/.write-test-XXXXXX";
    int fd = mkstemp(trial.data());
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(trial.c_str());
    return true;
}

}  // namespace platform
