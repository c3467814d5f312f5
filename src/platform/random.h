// The C library's random generator, seeded once; scripted runs seed it from their script.
#pragma once

#include <cstdint>

namespace platform {

// srand(seed). The recording of a session notes the seed.
void SeedRandom(uint32_t seed);

// rand(): a non-negative value, the very sequence rand() gives after srand(seed).
int Random();

}  // namespace platform
