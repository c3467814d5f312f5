// For tests that need SDL's video subsystem (events need it): a dummy display started
// once per test program and shut down at its end. Including this header is enough.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

class SdlVideoEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

inline ::testing::Environment* const sdlVideoEnvironment =
    ::testing::AddGlobalTestEnvironment(new SdlVideoEnvironment);
