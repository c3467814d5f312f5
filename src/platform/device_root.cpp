#include "platform/device_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// A directory we may keep private files in: a real directory (not a link), ours,
// and closed to everybody else.
bool IsPrivateDirectory(const std::string& path, bool fixMode) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid()) return false;
    if ((info.st_mode & 077) != 0) {
        if (!fixMode || chmod(path.c_str(), 0700) != 0) return false;
    }
    return true;
}

std::string MakeRoot() {
    const char* chosen = std::getenv("QUILLOMAR_DEVICE_ROOT");
    if (chosen && *chosen) {
        std::string path = chosen;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
        struct stat info;
        // A directory given on purpose is used as it is, but never through a link.
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
        return path;
    }
    std::string path;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir && *runtimeDir == '/') {
        path = std::string(runtimeDir) + "/quillomar";
    } else {
        path = "/tmp/quillomar-" + std::to_string(getuid());
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (!IsPrivateDirectory(path, true)) {
        // The root is looked up again at each use while it is unusable: said once.
        static std::string said;
        if (said != path)
            std::fprintf(stderr, "%s is not a private directory of this user; not used\n",
                         path.c_str());
        said = path;
        return {};
    }
    return path;
}

std::string& CachedRoot() {
    static std::string root;
    return root;
}

int OpenFlags(const char* mode, bool& ok) {
    ok = true;
    bool plus = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r':
            return plus ? O_RDWR : O_RDONLY;
        case 'w':
            return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case 'a':
            return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default:
            ok = false;
            return 0;
    }
}

}  // namespace

std::string DeviceRootDir() {
    // Looked up again while unusable: the directory may be made meanwhile, and
    // tests change QUILLOMAR_DEVICE_ROOT between runs.
    const char* chosen = std::getenv("QUILLOMAR_DEVICE_ROOT");
    static std::string chosenBefore;
    std::string chosenNow = chosen ? chosen : "";
    if (CachedRoot().empty() || chosenNow != chosenBefore) {
        chosenBefore = chosenNow;
        CachedRoot() = MakeRoot();
    }
    return CachedRoot();
}

std::string DeviceRootPath(const char* name) {
    std::string root = DeviceRootDir();
    if (root.empty() || !name) return {};
    while (*name == '/' || *name == '\\') ++name;
    return root + "/" + name;
}

FILE* OpenDeviceRootFile(const char* name, const char* mode) {
    std::string path = DeviceRootPath(name);
    if (path.empty() || !mode) return nullptr;
    bool ok = false;
    int flags = OpenFlags(mode, ok);
    if (!ok) return nullptr;
    // Read as every file is read: without waiting at a FIFO, only a regular file.
    bool reading = (flags & O_ACCMODE) == O_RDONLY;
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | (reading ? O_NONBLOCK : 0), 0600);
    if (fd < 0) return nullptr;
    struct stat info;
    if (reading && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

bool DeleteDeviceRootFile(const char* name) {
    std::string path = DeviceRootPath(name);
    return !path.empty() && unlink(path.c_str()) == 0;
}

}  // namespace platform
