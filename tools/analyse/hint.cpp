// quillomar-analyse hint: the best move of the strategy table for each analysis line.
#include "hint.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/analysis.h"
#include "game/coach.h"
#include "game/combinations.h"

namespace {

const char* const Usage =
    "usage: quillomar-analyse hint [--table FILE] < lines\n"
    "  reads the analysis lines (d1..d5 made left s0..s14) and prints for each the best\n"
    "  move and the sheet's expected final total under best play from there:\n"
    "    H:E<id> V:<total>     enter combination id\n"
    "    H:T<flags> V:<total>  throw the dice flagged 1 again (made 0: the turn's first roll)\n"
    "  A position the rules cannot reach gets ? and a line on standard error (status 1).\n"
    "  --table FILE  the strategy table to use (default: the one of the data folder)\n";

}  // namespace

int RunHint(int argc, char** argv) {
    std::string tablePath;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but stands last fails this test and ends in the
        // bad-argument branch, with status 2.
        if (!std::strcmp(argv[i], "--table") && i + 1 < argc) {
            tablePath = argv[++i];
        } else if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(Usage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "quillomar-analyse hint: bad argument \"%s\"\n%s", argv[i], Usage);
            return 2;
        }
    }
    // Only UseStrategyTable can fill this; on the default path it stays empty and the general
    // message below stands alone.
    std::string problem;
    bool table = tablePath.empty() ? game::StrategyAvailable() : game::UseStrategyTable(tablePath, problem);
    if (!table) {
        if (!problem.empty()) std::fprintf(stderr, "quillomar-analyse hint: %s\n", problem.c_str());
        std::fputs("quillomar-analyse hint: no strategy table, no hints\n", stderr);
        return 1;
    }

    game::TurnCoach coach;
    std::string line;
    char buffer[4096];
    long lineNumber = 0;
    bool anyBad = false;
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        // fgets hands over at most 4095 characters, so a longer input line is gathered over
        // several rounds. A last line without a newline is still taken, because the end of the
        // input is then set.
        line += buffer;
        if (line.back() != '\n' && !std::feof(stdin)) continue;
        ++lineNumber;
        long f[game::AnalyseFieldCount];
        std::string error;
        game::AnalyseResult read = game::ReadAnalyseLine(line.c_str(), f, error);
        // Emptied before any of the continues below, or the next input line would be appended to
        // this one.
        line.clear();
        if (read == game::AnalyseResult::Blank) continue;
        if (read == game::AnalyseResult::Bad) {
            anyBad = true;
            // Pushes out the answers so far, so that the message follows them when both streams go
            // to the same place.
            std::fflush(stdout);
            std::fprintf(stderr, "quillomar-analyse hint: line %ld: %s\n", lineNumber, error.c_str());
            continue;
        }
        // The fields lie in input order: f[0] to f[4] the dice, f[5] rolls made, f[6] rolls left,
        // f[7] to f[21] the scores.
        int16_t dice[5], scores[15];
        for (int i = 0; i < 5; ++i) dice[i] = static_cast<int16_t>(f[i]);
        for (int i = 0; i < 15; ++i) scores[i] = static_cast<int16_t>(f[7 + i]);
        int made = static_cast<int>(f[5]), left = static_cast<int>(f[6]);
        // Before the turn's first roll the rolls left are all the turn has.
        int inHand = made + left;
        // Must succeed before StartTotal, Best or Position is asked about this sheet. A refused
        // position still prints "?" on standard output, whereas an unreadable line leaves nothing
        // there.
        if (!coach.Prepare(scores, inHand, &error)) {
            anyBad = true;
            std::fputs("?\n", stdout);
            std::fflush(stdout);
            std::fprintf(stderr, "quillomar-analyse hint: line %ld: not a position of the game: %s\n",
                         lineNumber, error.c_str());
            continue;
        }
        // Nothing has been thrown yet, so the dice fields play no part and all five dice are
        // flagged.
        if (made == 0) {
            std::printf("H:T11111 V:%.2f\n", coach.StartTotal());
            continue;
        }
        game::strategy::Move m = coach.Best(dice, made, left);
        // The move's value covers what is still to come; with 120 points held and a value of 95.5
        // the line shows V:215.50.
        double total = coach.Position().points + static_cast<double>(m.value);
        if (m.enter) {
            // m.box counts from 0, while the printed id starts at FirstCombination.
            std::printf("H:E%d V:%.2f\n", game::FirstCombination + m.box, total);
        } else {
            std::printf("H:T%d%d%d%d%d V:%.2f\n", m.flags[0], m.flags[1], m.flags[2], m.flags[3], m.flags[4],
                        total);
        }
    }
    std::fflush(stdout);
    return anyBad ? 1 : 0;
}
