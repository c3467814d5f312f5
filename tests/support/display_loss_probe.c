/* Preloaded into the game by a test: the first time the program opens the file named
   $QUILLOMAR_PROBE_LOSE_DISPLAY_AT (its last path part) for reading, the display is lost
   at that moment. Xlib would call its I/O error handler on finding the connection gone;
   the probe calls the handler the program installed, as Xlib would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*IoErrorHandler)(void*);
typedef IoErrorHandler (*SetIoErrorHandler)(IoErrorHandler);

static int lost = 0;

static void LoseDisplayAt(const char* path, int reading) {
    const char* wanted = getenv("QUILLOMAR_PROBE_LOSE_DISPLAY_AT");
    if (lost || !reading || wanted == NULL || path == NULL) return;
    const char* slash = strrchr(path, '/');
    if (strcmp(slash ? slash + 1 : path, wanted) != 0) return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    SetIoErrorHandler set = xlib ? (SetIoErrorHandler)dlsym(xlib, "XSetIOErrorHandler") : NULL;
    if (set == NULL) return;
    lost = 1;
    IoErrorHandler handler = set(NULL);
    set(handler);
    if (handler != NULL) handler(NULL);
}

static int Reading(int flags) {
    return (flags & O_ACCMODE) == O_RDONLY;
}

FILE* fopen(const char* path, const char* mode) {
    FILE* (*real)(const char*, const char*) =
        (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    LoseDisplayAt(path, mode != NULL && mode[0] == 'r' && strchr(mode, '+') == NULL);
    return real(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    FILE* (*real)(const char*, const char*) =
        (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
    LoseDisplayAt(path, mode != NULL && mode[0] == 'r' && strchr(mode, '+') == NULL);
    return real(path, mode);
}

/* The open calls, each passing its mode on when the flags say there is one. */
#define OPEN_PROBE(type, name, ...)                                                \
    {                                                                              \
        va_list args;                                                              \
        va_start(args, flags);                                                     \
        int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;        \
        va_end(args);                                                              \
        LoseDisplayAt(path, Reading(flags));                                       \
        return ((type)dlsym(RTLD_NEXT, name))(__VA_ARGS__, flags, mode);           \
    }

typedef int (*Open)(const char*, int, ...);
typedef int (*OpenAt)(int, const char*, int, ...);

int open(const char* path, int flags, ...) OPEN_PROBE(Open, "open", path)
int open64(const char* path, int flags, ...) OPEN_PROBE(Open, "open64", path)
int openat(int dir, const char* path, int flags, ...) OPEN_PROBE(OpenAt, "openat", dir, path)
int openat64(int dir, const char* path, int flags, ...) OPEN_PROBE(OpenAt, "openat64", dir, path)
