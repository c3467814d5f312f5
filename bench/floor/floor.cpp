// The floors the game is measured against: a bare SDL 1.2 program that opens the game's
// window and paints it once, then waits for input as a plain event loop does (poll, sleep
// 10 ms); with --mixer it also holds SDL_mixer open, idle, at the game's output format;
// with --move FPS it moves one die-sized rectangle across the window FPS times a second,
// pushing only the rectangles that changed (one update a frame).
// Usage: bench_floor [--mixer] [--move FPS]
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The game's window: sdl12-compat's SDL 2 window made resizable, drawn at a whole scale
// of the 240 x 320 screen (SDL12COMPAT_WINDOW_SCALING, the game's default on this
// desktop) and centred, as the game's display layer does it.
void ScaleWindowAsTheGameDoes() {
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!sdl2) return;
    auto fromId = reinterpret_cast<void* (*)(Uint32)>(dlsym(sdl2, "SDL_GetWindowFromID"));
    auto renderer = reinterpret_cast<void* (*)(void*)>(dlsym(sdl2, "SDL_GetRenderer"));
    auto integer = reinterpret_cast<int (*)(void*, int)>(dlsym(sdl2, "SDL_RenderSetIntegerScale"));
    auto resizable = reinterpret_cast<void (*)(void*, int)>(dlsym(sdl2, "SDL_SetWindowResizable"));
    auto size = reinterpret_cast<void (*)(void*, int, int)>(dlsym(sdl2, "SDL_SetWindowSize"));
    auto place = reinterpret_cast<void (*)(void*, int, int)>(dlsym(sdl2, "SDL_SetWindowPosition"));
    if (!fromId || !renderer || !integer || !resizable || !size || !place) return;
    void* window = nullptr;
    for (Uint32 id = 1; id < 64; ++id)
        if (void* w = fromId(id)) window = w;
    if (!window) return;
    if (void* r = renderer(window)) integer(r, 1);
    resizable(window, 1);
    const char* text = getenv("SDL12COMPAT_WINDOW_SCALING");
    const int scale = text ? atoi(text) : 1;
    if (scale > 1) {
        size(window, 240 * scale, 320 * scale);
        place(window, 0x2FFF0000, 0x2FFF0000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool mixer = false;
    int fps = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mixer") == 0) mixer = true;
        if (std::strcmp(argv[i], "--move") == 0 && i + 1 < argc) fps = std::atoi(argv[++i]);
    }
    // The game's display settings (the window scale comes from the caller's environment).
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "bench_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_WM_SetCaption("Floor", "Floor");
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    int bpp = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
    if (bpp <= 8) bpp = 16;
    SDL_Surface* screen = SDL_SetVideoMode(240, 320, bpp, SDL_SWSURFACE | SDL_RESIZABLE);
    if (!screen) {
        std::fprintf(stderr, "bench_floor: %s\n", SDL_GetError());
        return 2;
    }
    ScaleWindowAsTheGameDoes();
    const Uint32 felt = SDL_MapRGB(screen->format, 20, 90, 50);
    const Uint32 die = SDL_MapRGB(screen->format, 250, 250, 240);
    SDL_FillRect(screen, nullptr, felt);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
    if (mixer && Mix_OpenAudio(22050, AUDIO_S16LSB, 1, 1024) < 0) {
        std::fprintf(stderr, "bench_floor: %s\n", Mix_GetError());
        return 3;
    }
    if (mixer) Mix_AllocateChannels(16);
    SDL_Rect at = {10, 40, 30, 30};
    const Uint32 period = fps > 0 ? 1000 / Uint32(fps) : 0;
    Uint32 next = SDL_GetTicks() + period;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) return 0;
        }
        if (period && static_cast<Sint32>(SDL_GetTicks() - next) >= 0) {
            next += period;
            SDL_Rect old = at;
            SDL_FillRect(screen, &old, felt);
            at.x = static_cast<Sint16>(at.x + 3 > 200 ? 10 : at.x + 3);
            SDL_Rect now = at;
            SDL_FillRect(screen, &now, die);
            SDL_Rect both[2] = {old, at};
            SDL_UpdateRects(screen, 2, both);
        }
        SDL_Delay(10);
    }
}
