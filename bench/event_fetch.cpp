// The cost of an idle event fetch on the real clock: about 10 ms of waiting and almost
// no processor time, since the pause sleeps rather than spins.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>

#include "runtime/event_queue.h"

namespace {

double CpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_IdleGetEvent(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("SDL video could not start");
        return;
    }
    runtime::Event event = {};
    double cpuStart = CpuSeconds();
    auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        runtime::GetEvent(event);
        benchmark::DoNotOptimize(event.kind);
    }
    double cpu = CpuSeconds() - cpuStart;
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    double fetches = static_cast<double>(state.iterations());
    state.counters["cpu_us_per_fetch"] = cpu / fetches * 1e6;
    // Share of one core while idle; a busy loop would show close to 100 %.
    state.counters["idle_core_percent"] = wall > 0 ? cpu / wall * 100.0 : 0.0;
    SDL_Quit();
}

BENCHMARK(BM_IdleGetEvent)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
