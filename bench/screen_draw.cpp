// Drawing costs: a whole form and a screen of text, with update requests merged or pushed
// one by one, and the memory the loaded sheets take.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/resources.h"
#include "runtime/shell.h"
#include "screen/bitmaps.h"
#include "screen/draw.h"
#include "screen/text.h"

namespace {

bool Ready() {
    static bool ready = false, tried = false;
    if (tried) return ready;
    tried = true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    platform::PrepareDisplayEnvironment();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) return false;
    SDL_Surface* screen = platform::OpenDisplay(16, false);
    if (!screen) return false;
    screen::SetDrawTarget(screen);
    snprintf(runtime::DataDir, sizeof runtime::DataDir, "%s/", QUILLOMAR_DATA_DIR);
    if (!runtime::LoadResources()) return false;
    screen::RegisterBitmapFont(0, 9001);
    screen::SelectFont(0);
    ready = true;
    return true;
}

void ReportDisplay(benchmark::State& state) {
    const platform::DisplayStats stats = platform::GetDisplayStats();
    const double n = double(state.iterations());
    state.counters["requests"] = double(stats.requests) / n;
    state.counters["pushes"] = double(stats.pushes) / n;
    state.counters["rects"] = double(stats.rectsPushed) / n;
    state.counters["pixels"] = double(stats.pixelsPushed) / n;
}

// The main menu as the form switch draws it: background, then each button, each blit
// asking for its own update (no batch), presented as the next wait would.
void DrawMenu(benchmark::State& state) {
    if (!Ready()) {
        state.SkipWithError("no display or data files");
        return;
    }
    const bool merged = state.range(0) != 0;
    const bool batched = state.range(1) != 0;
    platform::SetUpdateMerging(merged);
    runtime::Form* form = runtime::OpenForm(1400, 1401, 1407, 2128, 2141);
    runtime::Form* previous = runtime::ActivateForm(form);
    runtime::DrawForm(2018);  // loads the pictures once
    platform::PresentUpdates();
    platform::ResetDisplayStats();
    for (auto _ : state) {
        if (batched) screen::BeginScreenBatch();
        runtime::DrawForm(2018);
        if (batched) screen::EndScreenBatch();
        platform::PresentUpdates();
    }
    ReportDisplay(state);
    runtime::CloseForm(previous);
    platform::SetUpdateMerging(true);
}
BENCHMARK(DrawMenu)->ArgNames({"merged", "batched"})->Args({0, 0})->Args({1, 0})->Args({0, 1});

// A screen full of wrapped text drawn glyph by glyph, unbatched.
void DrawScreenOfText(benchmark::State& state) {
    if (!Ready()) {
        state.SkipWithError("no display or data files");
        return;
    }
    platform::SetUpdateMerging(state.range(0) != 0);
    std::string text;
    while (text.size() < 1400) text += "Throw five dice, keep what you like and throw again. ";
    platform::ResetDisplayStats();
    for (auto _ : state) {
        screen::DrawTextInRect(text.c_str(), SDL_Rect{4, 4, 232, 312}, 1, 0);
        platform::PresentUpdates();
    }
    ReportDisplay(state);
    platform::SetUpdateMerging(true);
}
BENCHMARK(DrawScreenOfText)->ArgName("merged")->Arg(0)->Arg(1);

// Pixel memory once every sheet and both full-screen pictures are loaded (16-bit display).
void LoadAllSheets(benchmark::State& state) {
    if (!Ready()) {
        state.SkipWithError("no display or data files");
        return;
    }
    static const uint16_t firstIds[] = {2051, 2151, 2001, 2146, 2128, 2009, 3084, 2018, 2122};
    uint64_t bytes = 0;
    for (auto _ : state) {
        screen::ReleaseAllBitmaps();
        for (uint16_t id : firstIds) {
            int16_t w = 0, h = 0;
            screen::GetBitmapSize(id, &w, &h);
        }
        bytes = screen::LoadedImageBytes();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(LoadAllSheets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
