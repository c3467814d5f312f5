// quillomar-solve: works out the best strategy's table of the game's rules (the expected
// points still to come from every reachable turn-start position) and writes it, or checks
// the layers of a table with many boxes filled against a fresh computation.
//
// Layers are solved from the full sheet back to the empty one; inside a layer every
// (filled set, upper sum) is solved on its own from the layer after it, so the threads
// only share out the work: the bytes do not depend on how many there are.
#include <sched.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/strategy.h"
#include "game/strategy_table.h"

namespace {

using namespace game::strategy;

const char* const Usage =
    "usage: quillomar-solve --out FILE [--threads N]\n"
    "       quillomar-solve --check FILE [--from N] [--threads N]\n"
    "  --out    works out the whole table and writes it to FILE\n"
    "  --check  works out the positions with N (default 13) or more boxes filled and\n"
    "           compares them with the table in FILE; exit status 1 on any difference\n";

class FloatValues : public FutureValues {
public:
    explicit FloatValues(const std::vector<float>& v) : v_(v) {}
    float Value(uint16_t filled, int upper, int rollsInHand) const override {
        return v_[Layout::Get().Slot(filled, upper, rollsInHand)];
    }

private:
    const std::vector<float>& v_;
};

// Every layer from the full sheet down to `lowest` boxes filled, into values.
void SolveLayers(int lowest, unsigned threads, std::vector<float>& values) {
    const Layout& layout = Layout::Get();
    FloatValues future(values);
    for (int n = BoxCount; n >= lowest; --n) {
        std::vector<uint16_t> sets;
        for (unsigned f = 0; f <= AllFilled; ++f) {
            if (__builtin_popcount(f) == n) sets.push_back(static_cast<uint16_t>(f));
        }
        if (n == BoxCount) continue;  // a full sheet has nothing to come
        std::atomic<size_t> next{0};
        auto work = [&] {
            auto scratch = std::make_unique<TurnSolution>();
            float starts[MaxRolls];
            for (;;) {
                size_t i = next.fetch_add(1);
                if (i >= sets.size()) return;
                uint16_t f = sets[i];
                for (int u = 0; u <= UpperCap; ++u) {
                    if (!layout.Reachable(f, u, RollsPerTurn)) continue;
                    SolvePositions(f, u, future, *scratch, starts);
                    for (int r = RollsPerTurn; r <= MaxRollsInHand(n); ++r)
                        values[layout.Slot(f, u, r)] = starts[r - RollsPerTurn];
                }
            }
        };
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
    }
}

bool ReadNumber(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, check;
    long from = 13, threads = 0;
    for (int i = 1; i < argc; ++i) {
        bool value = i + 1 < argc;
        bool ok = value;
        if (!std::strcmp(argv[i], "--out") && value) {
            out = argv[++i];
        } else if (!std::strcmp(argv[i], "--check") && value) {
            check = argv[++i];
        } else if (!std::strcmp(argv[i], "--from") && value) {
            ok = ReadNumber(argv[++i], 0, BoxCount, from);
        } else if (!std::strcmp(argv[i], "--threads") && value) {
            ok = ReadNumber(argv[++i], 1, 256, threads);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    if (out.empty() == check.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (threads == 0) {  // the cores this process may run on (taskset, containers)
        cpu_set_t cores;
        threads = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores)
                                                                  : static_cast<long>(std::thread::hardware_concurrency());
        if (threads < 1) threads = 1;
    }
    const Layout& layout = Layout::Get();
    std::vector<float> values(layout.SlotCount(), 0.0f);
    auto begin = std::chrono::steady_clock::now();
    SolveLayers(out.empty() ? static_cast<int>(from) : 0, static_cast<unsigned>(threads), values);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    if (!out.empty()) {
        std::vector<uint16_t> table(values.size());
        for (size_t i = 0; i < values.size(); ++i) table[i] = QuantiseValue(values[i]);
        std::string problem;
        if (!WriteTable(out, table.data(), table.size(), problem)) {
            std::fprintf(stderr, "quillomar-solve: %s\n", problem.c_str());
            return 1;
        }
        std::printf("%zu positions in %.1f s on %ld threads; expected total from the start %.3f\n",
                    values.size(), seconds, threads, values[layout.Slot(0, 0, RollsPerTurn)]);
        return 0;
    }

    MappedTable table;
    std::string problem;
    if (!table.Open(check, problem)) {
        std::fprintf(stderr, "quillomar-solve: %s\n", problem.c_str());
        return 1;
    }
    size_t compared = 0, differ = 0;
    for (unsigned f = 0; f <= AllFilled; ++f) {
        int n = __builtin_popcount(f);
        if (n < from) continue;
        for (int u = 0; u <= UpperCap; ++u) {
            for (int r = RollsPerTurn; r <= MaxRollsInHand(n); ++r) {
                if (!layout.Reachable(static_cast<uint16_t>(f), u, r)) continue;
                size_t slot = layout.Slot(static_cast<uint16_t>(f), u, r);
                ++compared;
                if (table.Raw(slot) == QuantiseValue(values[slot])) continue;
                if (++differ <= 10)
                    std::printf("differs: filled %04x upper %d rolls %d: table %.1f, worked out %.4f\n", f, u, r,
                                TableValue(table.Raw(slot)), values[slot]);
            }
        }
    }
    std::printf("%zu positions with %ld or more boxes filled compared in %.2f s: %zu differ\n", compared, from,
                seconds, differ);
    return differ == 0 && compared > 0 ? 0 : 1;
}
