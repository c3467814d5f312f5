// Memory status: how much physical memory is available (MemAvailable of the kernel).
#pragma once

#include <cstdint>

namespace platform {

struct MemoryStatus {
    uint64_t totalPhysical;
    uint64_t availablePhysical;
};

// Fills the record; false when the kernel's figures cannot be read (the record
// then reports plenty, so the game is not stopped for a missing /proc).
bool GetMemoryStatus(MemoryStatus& status);

// Available physical memory in bytes.
uint64_t AvailablePhysicalMemory();

}  // namespace platform
