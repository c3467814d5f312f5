// Threads and sleep.
#pragma once

#include <cstdint>

namespace platform {

struct ThreadHandle;

using ThreadRoutine = void (*)(void* argument);

// Starts a thread that runs routine(argument) until it returns or the process ends.
ThreadHandle* StartThread(ThreadRoutine routine, void* argument);

// Releases the handle; the thread goes on (it is detached).
void CloseThreadHandle(ThreadHandle* thread);

// Sleeps the calling thread in real time (never the virtual clock: threads other
// than the main one use this).
void SleepMs(uint32_t ms);

}  // namespace platform
