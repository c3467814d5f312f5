#include "platform/random.h"

namespace platform {

namespace {

// The C library's own generator, the additive feedback one behind rand() in its default
// 128-byte state (31 words, a separation of 3), worked here without rand()'s lock and
// call: the same numbers from the same seed, at the speed simulated games need. Unseeded
// it starts as rand() does, from seed 1.
constexpr int Degree = 31;
constexpr int Separation = 3;

struct Generator {
    int32_t state[Degree];
    int front = Separation;
    int rear = 0;

    void Seed(uint32_t seed) {
        if (seed == 0) seed = 1;
        int32_t word = int32_t(seed);
        state[0] = word;
        for (int i = 1; i < Degree; ++i) {
            // 16807 * word % 2147483647 without overflow (Schrage's method), as the
            // library computes it.
            long hi = word / 127773;
            long lo = word % 127773;
            word = int32_t(16807 * lo - 2836 * hi);
            if (word < 0) word += 2147483647;
            state[i] = word;
        }
        front = Separation;
        rear = 0;
        for (int i = 0; i < 10 * Degree; ++i) Next();
    }

    int Next() {
        uint32_t value = uint32_t(state[front]) + uint32_t(state[rear]);
        state[front] = int32_t(value);
        if (++front >= Degree) front = 0;
        if (++rear >= Degree) rear = 0;
        return int(value >> 1);
    }

    Generator() { Seed(1); }
};

Generator generator;  // no one draws before main starts

}  // namespace

void SeedRandom(uint32_t seed) {
    generator.Seed(seed);
}

int Random() {
    return generator.Next();
}

}  // namespace platform
