// The game's random source draws exactly what rand() draws after srand(seed): scripted
// runs and recordings made with it replay the same games.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Random, TheSequenceOfRandFromEachSeed) {
    for (uint32_t seed : {0u, 1u, 5u, 12345u, 2147483647u, 2147483648u, 4294967295u}) {
        std::srand(seed);
        platform::SeedRandom(seed);
        for (int i = 0; i < 200000; ++i) {
            ASSERT_EQ(platform::Random(), std::rand()) << "seed " << seed << ", draw " << i;
        }
    }
}

}  // namespace
