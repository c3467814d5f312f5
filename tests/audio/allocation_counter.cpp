/*
 * Routes the replaced forms of operator new through a check that counts an allocation by mode and
 * calling thread. Those settings and the total are atomics shared by all threads. A start stores
 * the thread and clears the total before setting the mode; stopping keeps the total for reading.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

enum Mode { Off, AllBut, Only };
std::atomic<int> mode{Off};
std::atomic<std::thread::id> chosen{};
std::atomic<long> counted{0};

[[maybe_unused]] void Note() {
    const int m = mode.load(std::memory_order_relaxed);
    if (m == Off) return;
    const bool same = std::this_thread::get_id() == chosen.load(std::memory_order_relaxed);
    if ((m == AllBut && !same) || (m == Only && same)) counted.fetch_add(1);
}

}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define COUNTS_ALLOCATIONS 1
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    Note();
    // malloc(0) may give null, which would be taken for exhausted memory, so a zero size asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Counted once, by the single form it calls.
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace alloccount {

bool Available() {
#ifdef COUNTS_ALLOCATIONS
    return true;
#else
    return false;
#endif
}

void CountAllBut(std::thread::id thread) {
    chosen.store(thread);
    counted.store(0);
    mode.store(AllBut);
}

void CountOnly(std::thread::id thread) {
    chosen.store(thread);
    counted.store(0);
    mode.store(Only);
}

void StopCounting() {
    mode.store(Off);
}

long Counted() {
    return counted.load();
}

}  // namespace alloccount
