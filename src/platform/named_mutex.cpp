#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/device_root.h"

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
    std::string path = DeviceRootPath((file + ".lock").c_str());
    if (path.empty()) return nullptr;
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
