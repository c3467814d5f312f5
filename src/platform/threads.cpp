/*
 * Threads run detached on std::thread, so the returned handle controls nothing.
 */
#include "platform/threads.h"

#include <chrono>
#include <thread>

namespace platform {

struct ThreadHandle {
    int unused;
};

ThreadHandle* StartThread(ThreadRoutine routine, void* argument) {
    std::thread thread(routine, argument);
    // Without this, destroying the still joinable std::thread on return would call std::terminate.
    thread.detach();
    return new ThreadHandle{0};
}

void CloseThreadHandle(ThreadHandle* thread) {
    delete thread;
}

void SleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
