// The coach on one core: one turn solved exactly from the mapped strategy table (what a
// hint or an expert seat costs once a turn), and one answer from a solved turn.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/coach.h"

namespace {

struct Position {
    int16_t scores[15];
    int rollsInHand;
};

// Sheets of every stage of a game with any rolls carried, the same on every run.
std::vector<Position> Positions() {
    std::mt19937 random(22);
    std::vector<Position> out;
    while (out.size() < 512) {
        Position p;
        int filled = 0;
        int boxes = static_cast<int>(random() % 15);  // 0..14 filled
        for (int b = 0; b < 15; ++b) p.scores[b] = -1;
        while (filled < boxes) {
            int b = static_cast<int>(random() % 15);
            if (p.scores[b] != -1) continue;
            p.scores[b] = static_cast<int16_t>(b < 6 ? (b + 1) * static_cast<int>(random() % 6) : random() % 30);
            ++filled;
        }
        p.rollsInHand = 3 + static_cast<int>(random() % static_cast<unsigned>(2 * filled + 1));
        out.push_back(p);
    }
    return out;
}

void BM_CoachTurnSolve(benchmark::State& state) {
    if (!game::StrategyAvailable()) {
        state.SkipWithError("no strategy table in the data folder");
        return;
    }
    std::vector<Position> positions = Positions();
    // Two coaches in turn, so that each turn is really solved (a coach keeps its turn).
    game::TurnCoach a, b;
    size_t i = 0;
    for (auto _ : state) {
        const Position& p = positions[i % positions.size()];
        game::TurnCoach& coach = (i & 1) ? b : a;
        benchmark::DoNotOptimize(coach.Prepare(p.scores, p.rollsInHand));
        ++i;
    }
}
BENCHMARK(BM_CoachTurnSolve)->Unit(benchmark::kMicrosecond);

void BM_CoachAnswer(benchmark::State& state) {
    if (!game::StrategyAvailable()) {
        state.SkipWithError("no strategy table in the data folder");
        return;
    }
    int16_t fresh[15];
    for (int16_t& v : fresh) v = -1;
    game::TurnCoach coach;
    coach.Prepare(fresh, 3);
    std::mt19937 random(7);
    std::vector<int16_t> dice(5 * 1024);
    for (int16_t& d : dice) d = static_cast<int16_t>(1 + random() % 6);
    size_t i = 0;
    for (auto _ : state) {
        const int16_t* d = &dice[5 * (i % 1024)];
        int made = 1 + static_cast<int>(i % 3);
        benchmark::DoNotOptimize(coach.Best(d, made, 3 - made));
        ++i;
    }
}
BENCHMARK(BM_CoachAnswer);

}  // namespace

BENCHMARK_MAIN();
