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
    int rootLock;    // in the device root; -1 when it has none
    int folderLock;  // in the player's folder; -1 when it cannot be made there
};

namespace {

// What the holder of a mutex found held had written in its lock file.
char holderWord[64] = {};

void WriteWord(int fd, const char* word) {
    if (fd < 0 || ftruncate(fd, 0) != 0) return;
    const size_t length = std::strlen(word);
    ssize_t written = pwrite(fd, word, length, 0);
    (void)written;  // a lock without its word still locks; the word only helps a newcomer
}

void ReadHolderWord(int fd) {
    std::memset(holderWord, 0, sizeof holderWord);
    ssize_t got = pread(fd, holderWord, sizeof holderWord - 1, 0);
    if (got < 0) holderWord[0] = '\0';
}

enum class Lock { Taken, Held, Failed };

// Takes the lock of the file at path; fd is -1 unless it is Taken. A lock found held
// leaves its holder's word in holderWord.
Lock TakeLock(const std::string& path, int& fd) {
    fd = -1;
    if (path.empty()) return Lock::Failed;
    int file = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A folder that cannot be written may still hold the lock file of an earlier run.
    if (file < 0) file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) return Lock::Failed;
    while (flock(file, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        bool held = errno == EWOULDBLOCK;
        if (held) ReadHolderWord(file);
        close(file);
        return held ? Lock::Held : Lock::Failed;
    }
    fd = file;
    return Lock::Taken;
}

void Unlock(int fd) {
    if (fd < 0) return;
    flock(fd, LOCK_UN);
    close(fd);
}

void WriteWords(const NamedMutex* mutex, const char* word) {
    WriteWord(mutex->rootLock, word);
    WriteWord(mutex->folderLock, word);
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
    // Taken in the device root and in the player's own folder: two copies with other
    // runtime folders (or device roots) still find each other through the files they
    // would both write. The folder's lock only where the folder is one we may use.
    int rootLock = -1;
    int folderLock = -1;
    Lock root = TakeLock(DeviceRootPath(file.c_str()), rootLock);
    Lock folder = Lock::Failed;
    if (root != Lock::Held) {
        std::string problem;
        if (PrepareUserDataDir(problem) != UserDirUse::Refused)
            folder = TakeLock(UserDataPath(file.c_str()), folderLock);
    }
    if (root == Lock::Held || folder == Lock::Held) {
        Unlock(rootLock);
        Unlock(folderLock);
        alreadyExists = true;
        return nullptr;
    }
    if (rootLock < 0 && folderLock < 0) return nullptr;
    NamedMutex* mutex = new NamedMutex{rootLock, folderLock};
    char word[32];
    std::snprintf(word, sizeof word, "%ld\n", long(getpid()));
    WriteWords(mutex, word);
    return mutex;
}

void MarkNamedMutexClosing(NamedMutex* mutex) {
    if (!mutex) return;
    char word[40];
    std::snprintf(word, sizeof word, "closing %ld\n", long(getpid()));
    WriteWords(mutex, word);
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
    Unlock(mutex->rootLock);
    Unlock(mutex->folderLock);
    delete mutex;
}

}  // namespace platform
