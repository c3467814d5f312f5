// The lag from a release to the selection while a button is held and the pen moves: a
// second thread queues the moves as fast as the queue takes them, then the release; the
// tracking loop on the real clock answers. Counted from the moment the release is queued
// to the moment the loop has chosen, for 10, 100 and 1000 moves before it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/input.h"
#include "runtime/form.h"
#include "screen/controls.h"

namespace {

using Clock = std::chrono::steady_clock;

SDL_Event PenEvent(Uint8 type, int x, int y) {
    SDL_Event e = {};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.state = SDL_BUTTON(SDL_BUTTON_LEFT);
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
    }
    return e;
}

// Queues like a window does: when the queue is full, again a little later.
void Queue(SDL_Event e) {
    while (SDL_PushEvent(&e) != 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void BM_ReleaseToSelection(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("SDL video could not start");
        return;
    }
    const int moves = static_cast<int>(state.range(0));
    runtime::ControlRecord button = {};
    button.id = 1;
    button.x = 20;
    button.y = 20;
    button.width = 150;
    button.height = 30;
    button.attributes = runtime::ObjectAttrUsable;
    double worstMs = 0;
    for (auto _ : state) {
        SDL_Event taken;
        while (SDL_PollEvent(&taken) == 1) {
        }
        Queue(PenEvent(SDL_MOUSEBUTTONDOWN, 30, 30));
        platform::PollEvent(&taken);  // the event loop hands the press out
        std::atomic<int64_t> releasedAt{0};
        std::thread hand([&] {
            for (int i = 0; i < moves; ++i) Queue(PenEvent(SDL_MOUSEMOTION, 30 + i % 100, 35));
            releasedAt = Clock::now().time_since_epoch().count();
            Queue(PenEvent(SDL_MOUSEBUTTONUP, 40, 35));
        });
        const uint16_t result = screen::TrackWithFeedback(&button, nullptr);
        const int64_t chosenAt = Clock::now().time_since_epoch().count();
        hand.join();
        if (result != screen::TrackSelected) {
            state.SkipWithError("the release was not seen inside the button");
            break;
        }
        const double seconds =
            std::chrono::duration<double>(Clock::duration(chosenAt - releasedAt.load())).count();
        state.SetIterationTime(seconds);
        if (seconds * 1e3 > worstMs) worstMs = seconds * 1e3;
    }
    state.counters["worst_ms"] = worstMs;
    SDL_Quit();
}

BENCHMARK(BM_ReleaseToSelection)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
