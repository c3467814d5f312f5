// Real input as the program takes it: which key presses reach it.
#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/script.h"
#include "support/sdl_video.h"

namespace {

SDL_Event KeyEvent(Uint8 type, SDLKey sym) {
    SDL_Event e = {};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    return e;
}

std::vector<Uint8> Taken() {
    std::vector<Uint8> types;
    SDL_Event e;
    while (platform::PollEvent(&e)) types.push_back(e.type);
    return types;
}

}  // namespace

// Repeats the display library made for a key that is already up are dropped; a new
// press of the same key after its release is not, nor a press of another key.
TEST(RealInput, RepeatsOfAReleasedKeyAreDropped) {
    platform::StopScript();
    Taken();  // nothing left from before
    std::vector<SDL_Event> queued = {
        KeyEvent(SDL_KEYDOWN, SDLK_UP), KeyEvent(SDL_KEYDOWN, SDLK_UP),
        KeyEvent(SDL_KEYDOWN, SDLK_UP), KeyEvent(SDL_KEYUP, SDLK_UP),
        KeyEvent(SDL_KEYDOWN, SDLK_UP), KeyEvent(SDL_KEYDOWN, SDLK_DOWN),
        KeyEvent(SDL_KEYUP, SDLK_UP),   KeyEvent(SDL_KEYUP, SDLK_DOWN),
    };
    for (SDL_Event& e : queued) ASSERT_EQ(SDL_PushEvent(&e), 0);
    EXPECT_EQ(Taken(), (std::vector<Uint8>{SDL_KEYDOWN, SDL_KEYUP, SDL_KEYDOWN, SDL_KEYDOWN,
                                           SDL_KEYUP, SDL_KEYUP}));
}
