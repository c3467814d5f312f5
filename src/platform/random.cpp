#include "platform/random.h"

#include <cstdlib>

namespace platform {

void SeedRandom(uint32_t seed) {
    std::srand(seed);
}

int Random() {
    return std::rand();
}

}  // namespace platform
