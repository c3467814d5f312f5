#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/device_root.h"
#include "platform/user_dir.h"

namespace platform {

struct NamedMutex {
    int fd;
};

namespace {

// What the holder of a mutex found held had written in its lock file.
char holderWord[64] = {};

void WriteWord(int fd, const char* word) {
    if (ftruncate(fd, 0) != 0) return;
    const size_t length = std::strlen(word);
    ssize_t written = pwrite(fd, word, length, 0);
    (void)written;  // a lock without its word still locks; the word only helps a newcomer
}

void ReadHolderWord(int fd) {
    std::memset(holderWord, 0, sizeof holderWord);
    ssize_t got = pread(fd, holderWord, sizeof holderWord - 1, 0);
    if (got < 0) holderWord[0] = '\0';
}

}  // namespace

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
        if (errno == EWOULDBLOCK) {
            alreadyExists = true;
            ReadHolderWord(fd);
        }
        close(fd);
        return nullptr;
    }
    char word[32];
    std::snprintf(word, sizeof word, "%ld\n", long(getpid()));
    WriteWord(fd, word);
    return new NamedMutex{fd};
}

void MarkNamedMutexClosing(NamedMutex* mutex) {
    if (!mutex) return;
    char word[40];
    std::snprintf(word, sizeof word, "closing %ld\n", long(getpid()));
    WriteWord(mutex->fd, word);
}

bool NamedMutexHolderClosing() {
    return std::strncmp(holderWord, "closing ", 8) == 0;
}

long NamedMutexHolderPid() {
    const char* digits = NamedMutexHolderClosing() ? holderWord + 8 : holderWord;
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    return (end != digits && pid > 0) ? pid : 0;
}

void ReleaseNamedMutex(NamedMutex* mutex) {
    if (!mutex) return;
    flock(mutex->fd, LOCK_UN);
    close(mutex->fd);
    delete mutex;
}

}  // namespace platform
