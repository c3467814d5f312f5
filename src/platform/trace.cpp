#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/clock.h"

namespace platform {
namespace {

FILE* traceFile = nullptr;
bool traceOpened = false;

}  // namespace

void OpenTrace() {
    if (traceOpened) return;
    traceOpened = true;
    const char* path = std::getenv("QUILLOMAR_TRACE");
    if (!path || !*path) return;
    traceFile = std::fopen(path, "a");
    if (!traceFile) std::fprintf(stderr, "cannot write the trace %s\n", path);
}

void TraceLine(const char* format, ...) {
    if (!traceOpened) OpenTrace();
    if (!traceFile) return;
    std::fprintf(traceFile, "%u ", Ticks());
    va_list args;
    va_start(args, format);
    std::vfprintf(traceFile, format, args);
    va_end(args);
    std::fputc('\n', traceFile);
    // Flushed at once: a test reads the trace of a program that may have crashed.
    std::fflush(traceFile);
}

}  // namespace platform
