/* Preloaded into the game by a test: at each rename (the last step of every save) it
   writes to $QUILLOMAR_PROBE_OUT whether the file $QUILLOMAR_PROBE_LOCK is still
   locked by someone, then renames. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

int rename(const char* from, const char* to) {
    int (*real)(const char*, const char*) =
        (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    const char* lock = getenv("QUILLOMAR_PROBE_LOCK");
    const char* out = getenv("QUILLOMAR_PROBE_OUT");
    if (lock != NULL && out != NULL) {
        int fd = open(lock, O_RDWR | O_CLOEXEC);
        int held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0) close(fd); /* gives back the lock if this probe took it */
        FILE* report = fopen(out, "a");
        if (report != NULL) {
            fprintf(report, "%s %s\n", to, held ? "locked" : "unlocked");
            fclose(report);
        }
    }
    return real(from, to);
}
