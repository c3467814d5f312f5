/*
 * Appends tick-stamped lines to a file named by the environment, and stops the process where a
 * formatted point name matches the one asked for.
 */
#include "platform/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <mutex>

#include "platform/clock.h"

namespace platform {
namespace {

FILE* traceFile = nullptr;
bool traceOpened = false;
std::mutex traceMutex;  // the sound thread may trace while the main thread does

}  // namespace

void OpenTrace() {
    std::lock_guard<std::mutex> lock(traceMutex);
    // Later calls return here even after a failed open, so the error is printed once.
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
    char line[512];
    int length = std::snprintf(line, sizeof line, "%u ", Ticks());
    va_list args;
    va_start(args, format);
    // At tick 1234 the prefix takes 5 bytes, leaving 507 including the terminator; longer text is
    // cut.
    std::vsnprintf(line + length, sizeof line - static_cast<size_t>(length), format, args);
    va_end(args);
    // Locked only now because OpenTrace takes the same non-recursive mutex; keeps line and newline
    // together.
    std::lock_guard<std::mutex> lock(traceMutex);
    std::fputs(line, traceFile);
    std::fputc('\n', traceFile);
    // Flushed at once: a test reads the trace of a program that may have crashed.
    std::fflush(traceFile);
}

void StopPoint(const char* format, ...) {
    // Looked up once, at the first call.
    static const char* const wanted = std::getenv("QUILLOMAR_STOP_AT");
    if (!wanted || !*wanted) return;
    char point[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(point, sizeof point, format, args);
    va_end(args);
    if (std::strcmp(point, wanted) == 0) std::raise(SIGSTOP);
}

}  // namespace platform
