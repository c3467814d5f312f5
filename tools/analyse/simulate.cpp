/*
 * Plays many games between computer seats and condenses them into statistics. RunSimulate parses
 * the options, seeds the random source once and then lets PlayComputerGame refill one game record
 * again and again; each finished sheet goes into Totals, which keeps sums and a histogram instead
 * of the sheets. The report is worked out from these after the last game, with a chi-square test
 * on the faces rolled. Separate single throws, if asked for, come last and draw on the random
 * source after the games.
 */
#include "simulate.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "game/coach.h"
#include "game/combinations.h"
#include "game/simulation.h"
#include "platform/random.h"

namespace {

const char* const Usage =
    "usage: quillomar-analyse simulate N [--seed S] [--seats K] [--per-game] [--faces R]\n"
    "                                    [--player LEVEL | --duel LEVEL LEVEL]\n"
    "  plays N whole games of K computer seats (1..4, default 2) by the game's rules and\n"
    "  prints the distribution of the totals and of every combination's scores;\n"
    "  --player L    every seat plays at level L: beginner, classic (default) or expert\n"
    "  --duel A B    two seats, levels A and B; also prints the wins, ties and losses\n"
    "  --seed S      seed of the game's random source (default: from the clock, printed)\n"
    "  --per-game    one line per game instead: its number and each seat's total\n"
    "  --faces R     also R throws of one die from the random source, counted by face\n";

// In the order of SimulatedSheet's scores: the report pairs Names[i] with index i, and Totals::Add
// relies on General being index 14.
const char* const Names[15] = {"Ones",        "Twos",         "Threes",         "Fours",
                               "Fives",       "Sixes",        "Pair",           "Two pairs",
                               "Three of a kind", "Four of a kind", "Small straight",
                               "Large straight",  "Full house",     "Chance",         "General"};

constexpr int MaxTotal = 4096;  // above any sheet's total (15 x 150 + 50)

// Takes only the exact spelling that ComputerLevelName gives, and leaves out as it was when no
// level matches.
bool ReadLevel(const char* text, game::ComputerLevel& out) {
    for (int l = 0; l < game::ComputerLevelCount; ++l) {
        game::ComputerLevel level = static_cast<game::ComputerLevel>(l);
        if (!std::strcmp(text, game::ComputerLevelName(level))) {
            out = level;
            return true;
        }
    }
    return false;
}

// The whole text must be a decimal number from lo to hi: "12x", an empty text and an overflowing
// number are refused, and out then keeps its value. errno is cleared first because strtoll does
// not reset it on success.
bool ReadNumber(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (end == text || *end || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The upper tail of the chi-square distribution (the regularised gamma Q(k/2, x/2)).
double ChiSquareTail(double x, int degrees) {
    // Both branches give the same function; each is used where it converges quickly. With 5
    // degrees and x = 4, a is 2.5 and half is 2, below 3.5, so the series is taken: its first
    // terms are 0.4 and 0.4 * 2 / 3.5 = 0.2286.
    double a = degrees / 2.0, half = x / 2.0;
    // Also keeps log(half) below away from zero.
    if (half <= 0) return 1.0;
    if (half < a + 1) {  // the series for P
        double term = 1.0 / a, sum = term;
        for (int n = 1; n < 500; ++n) {
            term *= half / (a + n);
            sum += term;
            if (term < sum * 1e-15) break;
        }
        // The series gives the lower part P, so the tail is 1 - P. The factor is put together from
        // logarithms because the power and the gamma function could overflow on their own.
        return 1.0 - sum * std::exp(-half + a * std::log(half) - std::lgamma(a));
    }
    // The continued fraction for Q.
    double b = half + 1 - a, c = 1e300, d = 1 / b, h = d;
    // Lentz's method: c and d carry the ratios of successive numerators and denominators, and h is
    // multiplied by their product until that is 1 to within 1e-15.
    for (int n = 1; n < 500; ++n) {
        double an = -n * (n - a);
        b += 2;
        d = an * d + b;
        // A zero here would break the division below, so it is replaced by a tiny number; the same
        // holds for c.
        if (std::fabs(d) < 1e-300) d = 1e-300;
        c = b + an / c;
        if (std::fabs(c) < 1e-300) c = 1e-300;
        d = 1 / d;
        double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < 1e-15) break;
    }
    return std::exp(-half + a * std::log(half) - std::lgamma(a)) * h;
}

// Compares the counts with an even sixth each. Counts of 12, 8, 10, 10, 10, 10 make n 60 and
// expected 10, so chi is (4 + 4) / 10 = 0.8. Six counts with a fixed sum leave 5 degrees of
// freedom. Without throws the percentages are 0 and p is 1.
void PrintFaces(const char* what, const uint64_t counts[6]) {
    uint64_t n = 0;
    for (int f = 0; f < 6; ++f) n += counts[f];
    double expected = static_cast<double>(n) / 6.0;
    double chi = 0;
    std::printf("%s: %llu\n", what, static_cast<unsigned long long>(n));
    for (int f = 0; f < 6; ++f) {
        double off = static_cast<double>(counts[f]) - expected;
        if (expected > 0) chi += off * off / expected;
        std::printf("  face %d: %12llu  %7.4f%%  (%+.4f%% off a sixth)\n", f + 1,
                    static_cast<unsigned long long>(counts[f]),
                    n ? 100.0 * static_cast<double>(counts[f]) / static_cast<double>(n) : 0.0,
                    n ? 100.0 * off / static_cast<double>(n) : 0.0);
    }
    std::printf("  chi-square %.3f with 5 degrees of freedom, p = %.4f\n", chi,
                n ? ChiSquareTail(chi, 5) : 1.0);
}

// Running figures over all sheets of all seats; memory stays the same however many games are
// played.
struct Totals {
    std::vector<uint64_t> histogram = std::vector<uint64_t>(MaxTotal, 0);
    uint64_t sheets = 0, bonus = 0, general = 0;
    double sum = 0, squares = 0;
    int best = 0;
    uint64_t scored[15] = {};
    double points[15] = {};
    int highest[15] = {};
    void Add(const game::SimulatedSheet& s) {
        // Keeps the histogram index in range; the sum, the squares and the best use the limited
        // value as well.
        int total = s.total < 0 ? 0 : s.total >= MaxTotal ? MaxTotal - 1 : s.total;
        ++histogram[static_cast<size_t>(total)];
        ++sheets;
        sum += total;
        squares += static_cast<double>(total) * total;
        if (total > best) best = total;
        if (s.bonus) ++bonus;
        if (s.scores[14] > 0) ++general;
        // A combination entered for 0 lowers the mean over all sheets but does not count as
        // scored, which is what separates the report's "mean" from its "if scored".
        for (int i = 0; i < 15; ++i) {
            if (s.scores[i] > 0) ++scored[i];
            points[i] += s.scores[i];
            if (s.scores[i] > highest[i]) highest[i] = s.scores[i];
        }
    }
    // The smallest total that at least p percent of the sheets do not pass.
    int Percentile(int p) const {
        // Rounds up to whole sheets: 25 percent of 10 sheets is (250 + 99) / 100 = 3, so the
        // answer is the third smallest total.
        uint64_t need = (sheets * static_cast<uint64_t>(p) + 99) / 100;
        // A need of 0 would be met at total 0 even if no sheet had it.
        if (need == 0) need = 1;
        uint64_t seen = 0;
        for (int t = 0; t < MaxTotal; ++t) {
            seen += histogram[static_cast<size_t>(t)];
            if (seen >= need) return t;
        }
        return MaxTotal - 1;
    }
};

double Share(uint64_t part, uint64_t whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

int RunSimulate(int argc, char** argv) {
    // -1 means not given for games and seed; no argument can produce it, as ReadNumber is called
    // with a lower limit of 0.
    long long games = -1, seed = -1, seats = 2, faces = 0;
    bool perGame = false, duel = false, seatsGiven = false;
    // Filled with the enum's zero value, so the default level named in the usage text depends on
    // Classic being zero.
    game::ComputerLevel levels[4] = {};
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool hasValue = i + 1 < argc;
        bool ok = true;
        if (!std::strcmp(a, "--seed")) {
            // When no value follows, the && stops before i moves on. The error message prints a,
            // so it names the option and not the value that was refused.
            ok = hasValue && ReadNumber(argv[++i], 0, 4294967295LL, seed);
        } else if (!std::strcmp(a, "--seats")) {
            ok = hasValue && ReadNumber(argv[++i], 1, 4, seats);
            seatsGiven = true;
        } else if (!std::strcmp(a, "--player")) {
            ok = hasValue && ReadLevel(argv[++i], levels[0]);
            for (int s = 1; s < 4; ++s) levels[s] = levels[0];
        } else if (!std::strcmp(a, "--duel")) {
            // Both names are checked before i moves past them.
            ok = i + 2 < argc && ReadLevel(argv[i + 1], levels[0]) && ReadLevel(argv[i + 2], levels[1]);
            if (ok) i += 2;
            duel = true;
        } else if (!std::strcmp(a, "--faces")) {
            ok = hasValue && ReadNumber(argv[++i], 0, 1LL << 40, faces);
        } else if (!std::strcmp(a, "--per-game")) {
            perGame = true;
        } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (games < 0) {
            // The first argument that is no option is N; once it is set, a second one falls
            // through to the error.
            ok = ReadNumber(a, 0, 1LL << 40, games);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "quillomar-analyse simulate: bad argument \"%s\"\n%s", a, Usage);
            return 2;
        }
    }
    // N is required. A duel has two seats by definition, so --seats beside it is accepted only
    // with the value 2.
    if (games < 0 || (duel && seatsGiven && seats != 2)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    if (duel) seats = 2;
    bool needsTable = false;
    // Looks only at the seats that will play; the other entries of levels do not matter.
    for (int s = 0; s < seats; ++s) needsTable = needsTable || levels[s] != game::ComputerLevel::Classic;
    if (needsTable && !game::StrategyAvailable()) {
        std::fputs("quillomar-analyse simulate: the beginner and the expert need the strategy table\n", stderr);
        return 1;
    }
    // Cut to 32 bits, the range that --seed accepts, so a printed seed can be passed back to
    // repeat the run.
    if (seed < 0) seed = static_cast<long long>(static_cast<uint32_t>(std::time(nullptr)));
    platform::SeedRandom(static_cast<uint32_t>(seed));

    auto start = std::chrono::steady_clock::now();
    Totals totals;
    uint64_t rolled[6] = {};
    // One record serves all games, so everything needed from a game must be taken out before the
    // next round overwrites it.
    game::SimulatedGame game;
    uint64_t won[2] = {}, tied = 0;
    double seatSum[2] = {};
    for (long long g = 0; g < games; ++g) {
        game::PlayComputerGame(static_cast<int>(seats), game, levels);
        if (duel) {
            int a = game.sheets[0].total, b = game.sheets[1].total;
            // Index 0 of won is the first seat: totals of 210 and 190 raise won[0], while equal
            // totals raise only tied.
            if (a == b) ++tied;
            else ++won[a > b ? 0 : 1];
            seatSum[0] += a;
            seatSum[1] += b;
        }
        for (int f = 0; f < 6; ++f) rolled[f] += game.faces[f];
        if (perGame) {
            std::printf("%lld", g + 1);
            for (int s = 0; s < game.seats; ++s) std::printf(" %d", game.sheets[s].total);
            std::fputc('\n', stdout);
        }
        for (int s = 0; s < game.seats; ++s) totals.Add(game.sheets[s]);
    }
    // Covers the games and the per-game printing, but not the report or the single throws.
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!perGame) {
        std::printf("games %lld, seats %lld, seed %lld: %llu sheets\n", games, seats, seed,
                    static_cast<unsigned long long>(totals.sheets));
        double n = static_cast<double>(totals.sheets);
        double mean = n > 0 ? totals.sum / n : 0;
        // Mean of the squares less the square of the mean: totals of 200 and 300 give 65000 -
        // 62500 = 2500, an sd of 50. Rounding can push it slightly below zero when the totals
        // hardly differ, hence the test before sqrt.
        double variance = n > 0 ? totals.squares / n - mean * mean : 0;
        std::printf("total: mean %.2f, sd %.2f, best %d\n", mean,
                    std::sqrt(variance > 0 ? variance : 0), totals.best);
        std::printf("percentiles: 5%% %d, 25%% %d, 50%% %d, 75%% %d, 95%% %d\n",
                    totals.Percentile(5), totals.Percentile(25), totals.Percentile(50),
                    totals.Percentile(75), totals.Percentile(95));
        std::printf("bonus: %.2f%% of sheets; General scored: %.2f%% of sheets\n",
                    Share(totals.bonus, totals.sheets), Share(totals.general, totals.sheets));
        std::printf("%-16s %9s %10s %10s %8s\n", "combination", "scored", "mean", "if scored",
                    "best");
        for (int i = 0; i < 15; ++i) {
            double ifScored = totals.scored[i]
                                  ? totals.points[i] / static_cast<double>(totals.scored[i])
                                  : 0.0;
            std::printf("%-16s %8.2f%% %10.2f %10.2f %8d\n", Names[i],
                        Share(totals.scored[i], totals.sheets), n > 0 ? totals.points[i] / n : 0.0,
                        ifScored, totals.highest[i]);
        }
        PrintFaces("faces rolled in the games", rolled);
        if (duel) {
            // Here n counts games, not sheets as in the enclosing block, because seatSum gains one
            // total per seat and game. The 1.0 avoids dividing by zero when no game was played.
            double n = games > 0 ? static_cast<double>(games) : 1.0;
            const char* a = game::ComputerLevelName(levels[0]);
            const char* b = game::ComputerLevelName(levels[1]);
            std::printf("duel: seat 1 %s (mean %.2f), seat 2 %s (mean %.2f)\n", a, seatSum[0] / n, b,
                        seatSum[1] / n);
            std::printf("  seat 1 %s: %llu wins (%.2f%%), %llu ties (%.2f%%), %llu losses (%.2f%%)\n", a,
                        static_cast<unsigned long long>(won[0]), Share(won[0], static_cast<uint64_t>(games)),
                        static_cast<unsigned long long>(tied), Share(tied, static_cast<uint64_t>(games)),
                        static_cast<unsigned long long>(won[1]), Share(won[1], static_cast<uint64_t>(games)));
            // The same counters seen from the other side: the first seat's losses are this seat's
            // wins.
            std::printf("  seat 2 %s: %llu wins (%.2f%%), %llu ties (%.2f%%), %llu losses (%.2f%%)\n", b,
                        static_cast<unsigned long long>(won[1]), Share(won[1], static_cast<uint64_t>(games)),
                        static_cast<unsigned long long>(tied), Share(tied, static_cast<uint64_t>(games)),
                        static_cast<unsigned long long>(won[0]), Share(won[0], static_cast<uint64_t>(games)));
        }
    }
    // Runs in per-game mode too. ThrowDie's face, 1 to 6, becomes the index 0 to 5.
    if (faces > 0) {
        uint64_t counts[6] = {};
        for (long long r = 0; r < faces; ++r) ++counts[game::ThrowDie(platform::Random()) - 1];
        PrintFaces("faces of single throws", counts);
    }
    std::fflush(stdout);
    // The timing differs from run to run, so it goes to standard error and leaves standard output
    // comparable between runs with the same seed.
    std::fprintf(stderr, "%lld games in %.3f s: %.0f games/s\n", games, seconds,
                 seconds > 0 ? static_cast<double>(games) / seconds : 0.0);
    return 0;
}
