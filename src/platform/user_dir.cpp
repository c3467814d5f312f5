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

namespace {

// Why the folder may not hold the player's files; null when it may.
const char* PrivacyProblem(const std::string& dir) {
    struct stat info;
    if (stat(dir.c_str(), &info) != 0) return "it cannot be looked at";
    if (!S_ISDIR(info.st_mode)) return "not a directory";
    if (info.st_uid != geteuid()) return "the folder belongs to another user";
    if ((info.st_mode & 077) != 0)
        return "the folder is open to other users (its mode must be 0700)";
    return nullptr;
}

}  // namespace

bool UserDataDirIsPrivate() {
    return PrivacyProblem(UserDataDir()) == nullptr;
}

UserDirUse PrepareUserDataDir(std::string& problem) {
    problem.clear();
    std::string dir = UserDataDir();
    // The parents as mkdir -p makes them (~/.local/share may not exist yet); the
    // folder itself is the player's alone.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), pos == dir.size() ? 0700 : 0755) != 0 && errno != EEXIST) {
            problem = std::strerror(errno);
            // A folder that cannot be made is no folder another may own: nothing is there.
            return UserDirUse::NotWritable;
        }
    }
    if (const char* wrong = PrivacyProblem(dir)) {
        problem = wrong;
        return UserDirUse::Refused;
    }
    // Writing is what the saves need; a trial byte answers it whatever the mode bits
    // say, and a full disk refuses it (an empty file needs no room).
    std::string trial = dir + "/.write-test-XXXXXX";
    int fd = mkstemp(trial.data());
    if (fd < 0) {
        problem = std::strerror(errno);
        return UserDirUse::NotWritable;
    }
    bool ok = write(fd, "q", 1) == 1 && fsync(fd) == 0;
    int error = errno;
    close(fd);
    unlink(trial.c_str());
    if (!ok) {
        problem = std::strerror(error);
        return UserDirUse::NotWritable;
    }
    return UserDirUse::Ready;
}

}  // namespace platform
