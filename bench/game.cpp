// Whole computer games on the virtual clock, and lines of the rules checker, per second.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/analysis.h"
#include "game/computer.h"
#include "game/dice.h"
#include "game/game_table.h"
#include "game/simulation.h"
#include "game/table_state.h"
#include "persist/prefs.h"
#include "persist/seats.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/random.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/resources.h"
#include "runtime/shell.h"
#include "screen/draw.h"
#include "screen/text.h"

namespace {

// Builds the same lines on every run, since the generator starts from a fixed seed. A line is 22
// numbers: five dice of 1 to 6, a number from 1 to 3, a number from 0 to 5, then fifteen scores.
std::vector<std::string> AnalysisLines(int count) {
    std::mt19937 random(7);
    std::vector<std::string> lines;
    for (int n = 0; n < count; ++n) {
        std::string line;
        for (int i = 0; i < 5; ++i) line += std::to_string(random() % 6 + 1) + " ";
        line += std::to_string(random() % 3 + 1) + " " + std::to_string(random() % 6);
        for (int i = 0; i < 15; ++i) {
            // About half the scores are -1. The others are 0 to 29 whatever their box, so a sheet
            // need not be one that real play could reach.
            line += random() % 2 ? " -1" : " " + std::to_string(random() % 30);
        }
        lines.push_back(line);
    }
    return lines;
}

void BM_AnalyseLine(benchmark::State& state) {
    // The lines are made before the loop so that building strings is not timed. The index wraps,
    // so runs longer than 1000 iterations reuse them.
    std::vector<std::string> lines = AnalysisLines(1000);
    std::string out, error;
    size_t i = 0;
    for (auto _ : state) {
        game::AnalyseLine(lines[i].c_str(), out, error);
        benchmark::DoNotOptimize(out.data());
        i = (i + 1) % lines.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyseLine);

// Whole games of two computer seats without the table (quillomar-analyse simulate).
void BM_SimulatedGame(benchmark::State& state) {
    // Seeded once per run, not per game: the games of one run follow on from each other in the
    // random sequence.
    platform::SeedRandom(1);
    game::SimulatedGame played;
    for (auto _ : state) {
        game::PlayComputerGame(2, played);
        benchmark::DoNotOptimize(played.sheets[0].total);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimulatedGame);

// A global because an atexit handler takes no argument. It is constructed before main registers
// anything, so it is still alive when the handler runs.
std::string tempRoot;
void RemoveTempRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(tempRoot, ignored);
}

bool TableReady() {
    // -1 means not tried, 0 failed, 1 ready. It becomes 0 before the work starts, so an early
    // return below is remembered as a failure and the setup is never attempted twice.
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    ready = 0;
    // The dummy drivers must be named before SDL_Init, which reads them; the 1 overrides what the
    // caller's environment says.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char pattern[] = "/tmp/quillomar-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return false;
    tempRoot = made;
    // Registered as soon as the directory exists, so the failing returns below also get it removed
    // at exit.
    std::atexit(RemoveTempRoot);
    namespace fs = std::filesystem;
    std::error_code ec;
    // The game is pointed at a copy, so a write under DataDir leaves the real data directory
    // untouched.
    fs::copy(QUILLOMAR_DATA_DIR, fs::path(made) / "data", fs::copy_options::recursive, ec);
    if (ec) return false;
    fs::create_directory(fs::path(made) / "root");
    setenv("QUILLOMAR_DEVICE_ROOT", (fs::path(made) / "root").c_str(), 1);
    platform::UseVirtualClock(true);
    platform::PrepareDisplayEnvironment();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_Surface* display = platform::OpenDisplay(32, false);
    if (!display) return false;
    screen::SetDrawTarget(display);
    // DataDir has to hold the copy's path before LoadResources runs.
    std::snprintf(runtime::DataDir, sizeof runtime::DataDir, "%s/data/", made);
    if (!runtime::LoadResources()) return false;
    game::LoadDice(game::FirstDieObject, game::LastDieObject, game::FirstDieBitmap,
                   game::LastDieBitmap, game::DieFaceFrames, game::DieFrameDelay);
    screen::RegisterBitmapFont(0, 9001);
    screen::SelectFont(9001);
    ready = 1;
    return true;
}

void StartComputerGame() {
    persist::Prefs.GameSpeed = 8;
    // Integer division: 66 / 8 gives a delay of 8.
    game::SetFrameDelay(66 / 8);
    const char* names[4] = {"Robo", "Mech", "Tin", "Bolt"};
    for (int s = 0; s < 4; ++s) {
        persist::PlayerRecord& p = persist::Seats[s];
        std::memset(&p, 0, sizeof p);
        std::snprintf(p.name, sizeof p.name, "%s", names[s]);
        p.computer = 1;
        p.seatState = persist::SeatPlaying;
        // The memset left zeros, which OnlyTheLastNextLeft would take for filled boxes; -1 marks a
        // box as open. Without this the sheets would count as complete from the start.
        for (int16_t& v : p.scores) v = -1;
        for (uint8_t& d : p.dice) d = 1;
        // Seat 0 begins, matching CurrentPlayer below, so it alone holds rolls.
        p.rollsLeft = s == 0 ? 3 : 0;
    }
    game::CurrentPlayer = 0;
    for (uint8_t& f : game::ThrowFlags) f = 1;
    game::GameInProgress = 1;
    game::ComputerStep = 0;
    game::ResetComputerPressTime();
    runtime::LastFormId = 1200;
    runtime::Form* form = runtime::OpenForm(1000, 1006, 1027, 3084, 3127);
    runtime::ActivateForm(form);
    runtime::DrawForm(2122);
    runtime::Event e{};
    e.kind = runtime::EvFormEnter;
    // The enter event goes straight to the handler rather than through the queue, so the table has
    // handled it before the first GetEvent of the benchmark.
    game::GameTableHandler(e);
}

// Full sheets alone do not end the loop: ComputerStep must also have reached 4. A single -1 in any
// seat means that play goes on.
bool OnlyTheLastNextLeft() {
    for (const persist::PlayerRecord& p : persist::Seats) {
        for (int16_t v : p.scores) {
            if (v == -1) return false;
        }
    }
    return game::ComputerStep == 4;
}

void BM_ComputerGame(benchmark::State& state) {
    if (!TableReady()) {
        state.SkipWithError("no display or data for the game table");
        return;
    }
    platform::SeedRandom(11);
    uint64_t virtualMs = 0;
    for (auto _ : state) {
        StartComputerGame();
        uint32_t start = platform::Ticks();
        runtime::Event e{};
        while (!OnlyTheLastNextLeft()) {
            runtime::GetEvent(e);
            game::GameTableHandler(e);
        }
        // Unsigned subtraction gives the right span even if the tick count wraps during a game.
        virtualMs += platform::Ticks() - start;
        while (runtime::FormStack.top >= 0) runtime::CloseForm(nullptr);
        // With the forms closed, the active form and any waiting events are dropped too, so that
        // nothing left from this game reaches the next one. This cleanup is part of the timed
        // work.
        runtime::ClearActiveForm();
        runtime::DiscardQueuedEvents();
    }
    state.SetItemsProcessed(state.iterations());
    // An average over the run: 10 games that took 900000 virtual ms together show as 90.
    state.counters["virtual_s_per_game"] =
        benchmark::Counter(double(virtualMs) / 1000.0 / double(state.iterations()));
}
BENCHMARK(BM_ComputerGame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
