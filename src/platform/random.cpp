#include "platform/random.h"

#include <cstdlib>

namespace platform {

namespace {

// The C library's own generator (the additive one behind rand(), in its default 128-byte
// state) kept here without rand()'s lock: the same numbers from the same seed, at the
// speed simulated games need. Unseeded it starts as rand() does, from seed 1.
struct Generator {
    char state[128];
    random_data data{};
    Generator() { initstate_r(1, state, sizeof state, &data); }
};

Generator generator;  // no one draws before main starts

Generator& TheGenerator() {
    return generator;
}

}  // namespace

void SeedRandom(uint32_t seed) {
    srandom_r(seed, &TheGenerator().data);
}

int Random() {
    int32_t value = 0;
    random_r(&TheGenerator().data, &value);
    return value;
}

}  // namespace platform
