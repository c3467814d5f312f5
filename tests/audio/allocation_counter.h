// Counts the allocations made by chosen threads: every operator new of the audio test
// program goes through it (off under the sanitizers, which bring their own).
#pragma once

#include <thread>

namespace alloccount {

// False when the sanitizers own operator new and nothing is counted.
bool Available();

// Counts from now on the allocations of every thread but this one.
void CountAllBut(std::thread::id thread);
// Counts from now on the allocations of this thread only.
void CountOnly(std::thread::id thread);
void StopCounting();
long Counted();

}  // namespace alloccount
