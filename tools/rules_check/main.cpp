// quillomar-rules-check: the game's rules engine against the first version's rules,
// on random lines and on every throw of the dice against a table of sheets.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "game/analysis.h"
#include "reference_rules.h"
#include "rules_check.h"

namespace {

// The defaults are repeated by hand from the initial values in main, and the exit statuses from
// its returns; change them together.
const char* const Usage =
    "usage: quillomar-rules-check [--random N] [--seed S] [--threads T] [--every-throw]\n"
    "  --random N     N random lines (default 10000000), old rules against new\n"
    "  --seed S       the first line's number (default 1)\n"
    "  --threads T    threads for the random lines (default: every core)\n"
    "  --every-throw  also every throw of five dice against every sheet of the table\n"
    "Exit status 0 when no answer differs, 1 when any does, 2 for a bad command line.\n";

// The steady clock isn't moved by changes of the system time, so a long run is still measured
// correctly.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Returns an exit status of 0 or 1 rather than the number of differences, so that main can combine
// several reports with a bitwise or.
int Report(const char* what, const rules_check::Outcome& o, double seconds) {
    std::printf("%s: %llu lines, %llu differences (%.1f s)\n", what,
                static_cast<unsigned long long>(o.lines),
                static_cast<unsigned long long>(o.differences), seconds);
    for (const std::string& e : o.examples) std::printf("%s\n", e.c_str());
    return o.differences == 0 ? 0 : 1;
}

// Lines a second of one engine on one core, over the same lines.
template <typename F>
double LinesPerSecond(const std::vector<std::string>& lines, F analyse) {
    // Both strings are shared by all the calls; the answers and the returned result are dropped,
    // as only the time matters here.
    std::string out, error;
    auto start = std::chrono::steady_clock::now();
    for (const std::string& line : lines) analyse(line.c_str(), out, error);
    return static_cast<double>(lines.size()) / Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t count = 10000000, seed = 1;
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    bool everyThrow = false;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value matches no branch below and ends in the usage
        // text with status 2.
        bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--random") && hasValue) {
            count = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--seed") && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--threads") && hasValue) {
            threads = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--every-throw")) {
            everyThrow = true;
        } else {
            bool help = !std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h");
            std::fputs(Usage, help ? stdout : stderr);
            return help ? 0 : 2;
        }
    }

    // One core each, on the same 200,000 lines.
    std::vector<std::string> sample;
    // A copy, so that seed still holds the given number when CheckRandomLines gets it.
    uint64_t state = seed;
    // The lines are made before any timing starts, so the cost of making them is in neither rate.
    for (int n = 0; n < 200000; ++n) sample.push_back(rules_check::RandomLine(state));
    double oldRate = LinesPerSecond(sample, reference::AnalyseLine);
    double newRate = LinesPerSecond(sample, game::AnalyseLine);
    std::printf("one core: old %.0f lines/s, new %.0f lines/s\n", oldRate, newRate);

    int status = 0;
    auto start = std::chrono::steady_clock::now();
    // With --random 0 this check is skipped, and the speed comparison above still runs.
    if (count > 0) {
        rules_check::Outcome o = rules_check::CheckRandomLines(count, seed, threads);
        // Or-ing keeps a 1 from this check even if the next one finds no difference.
        status |= Report("random lines", o, Seconds(start));
    }
    if (everyThrow) {
        // Restarted, so that the second report doesn't include the time of the random lines.
        start = std::chrono::steady_clock::now();
        rules_check::Outcome o = rules_check::CheckEveryThrow(rules_check::SheetPatterns());
        status |= Report("every throw against every sheet", o, Seconds(start));
    }
    return status;
}
