#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/device_root.h"
#include "platform/user_dir.h"

namespace platform {

struct NamedMutex {
    int fd;
};

NamedMutex* CreateNamedMutex(const char* name, bool& alreadyExists) {
    alreadyExists = false;
    std::string file;
    for (const char* c = name; *c; ++c) {
        bool plain =
            (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        file += plain ? *c : '_';
    }
    file += ".lock";
    std::string path = DeviceRootPath(file.c_str());
    if (path.empty()) {
        // Without a device root the player's own folder holds the lock, so that two
        // copies of one player still never run at once.
        std::string problem;
        if (!PrepareUserDataDir(problem)) return nullptr;
        path = UserDataPath(file.c_str());
    }
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) alreadyExists = true;
        close(fd);
        return nullptr;
    }
    return new NamedMutex{fd};
}

void ReleaseNamedMutex(NamedMutex* mutex) {
    if (!mutex) return;
    flock(mutex->fd, LOCK_UN);
    close(mutex->fd);
    delete mutex;
}

}  // namespace platform
