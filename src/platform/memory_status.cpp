/*
 * Reads /proc/meminfo line by line and turns its two figures into bytes. Both fields start at
 * UINT64_MAX, so a figure that is not found reads as plenty.
 */
#include "platform/memory_status.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace platform {

bool GetMemoryStatus(MemoryStatus& status) {
    status.totalPhysical = UINT64_MAX;
    status.availablePhysical = UINT64_MAX;
    FILE* file = OpenFile("/proc/meminfo", "r");
    if (!file) return false;
    char line[256];
    bool haveTotal = false;
    bool haveAvailable = false;
    while (std::fgets(line, sizeof line, file)) {
        unsigned long long kib = 0;
        // The blank in the pattern matches any run of blanks; 2048 kB gives 2097152 bytes.
        if (std::sscanf(line, "MemTotal: %llu kB", &kib) == 1) {
            status.totalPhysical = kib * 1024ULL;
            haveTotal = true;
        } else if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            status.availablePhysical = kib * 1024ULL;
            haveAvailable = true;
        }
    }
    std::fclose(file);
    return haveTotal && haveAvailable;
}

uint64_t AvailablePhysicalMemory() {
    MemoryStatus status;
    // The result can be ignored: the fields are set even on failure.
    GetMemoryStatus(status);
    return status.availablePhysical;
}

}  // namespace platform
