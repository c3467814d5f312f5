// quillomar-analyse: reads dice and a score sheet per line and prints what the game's
// own rules make of them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/analysis.h"
#include "hint.h"
#include "simulate.h"

namespace {

const char* const Usage =
    "usage: quillomar-analyse < lines\n"
    "       quillomar-analyse simulate N [--seed S] [--seats K] [--per-game] [--faces R]\n"
    "                         [--player LEVEL | --duel LEVEL LEVEL]\n"
    "       quillomar-analyse hint [--table FILE] < lines\n"
    "Each input line: d1 d2 d3 d4 d5 made left s0 ... s14\n"
    "  the five dice (1..6), rolls made in this turn, rolls left, and the seat's fifteen\n"
    "  scores in the order Ones .. General (-1 = open).\n"
    "Each answer line:\n"
    "  S:<score of each combination> A:<highlighted, 1 or 0 each>\n"
    "  U:<upper complete>,<sum>,<balance>,<bonus> T:<total>\n"
    "  C:<computer's choice> L:<choice on its last chance>\n"
    "  M:<dice to throw aiming at a combination lacking 1..5 dice, or ->\n"
    "  D:E<id> (enter) or T<flags> (throw again) after a landing with these rolls left\n"
    "A bad line gives one line on standard error; the exit status is then 1.\n";

}  // namespace

int main(int argc, char** argv) {
    // Shifts the arguments by one so that the subcommand finds its own name in argv[0] and parses
    // from index 1: "simulate 100" arrives there as argc 2 with "100" in argv[1].
    if (argc > 1 && !std::strcmp(argv[1], "simulate")) return RunSimulate(argc - 1, argv + 1);
    if (argc > 1 && !std::strcmp(argv[1], "hint")) return RunHint(argc - 1, argv + 1);
    if (argc > 1) {
        // The same text serves both cases: asked for, it goes to standard output with status 0;
        // after an unknown argument, to standard error with status 2.
        bool help = std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0;
        std::fputs(Usage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    std::string line;
    char buffer[4096];
    long lineNumber = 0;
    bool anyBad = false;
    std::string out;
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        line += buffer;
        // The emptiness test keeps back() valid when the input holds a zero byte at the start of a
        // piece. A piece without a newline is either part of a long line, so reading goes on, or
        // the unterminated last line, which is analysed as it is.
        if (line.empty() || line.back() != '\n') {
            if (!std::feof(stdin)) continue;
        }
        // Blank lines count too, so the number in a message matches the line in the input.
        ++lineNumber;
        std::string error;
        out.clear();
        switch (game::AnalyseLine(line.c_str(), out, error)) {
            case game::AnalyseResult::Blank:
                break;
            case game::AnalyseResult::Done:
                out += '\n';
                // Skips the stream's lock for each answer, which holds only while a single thread
                // writes to stdout.
                fwrite_unlocked(out.data(), 1, out.size(), stdout);
                break;
            case game::AnalyseResult::Bad:
                anyBad = true;
                // Keeps the message behind the answers of earlier lines when both streams share
                // one destination.
                std::fflush(stdout);
                std::fprintf(stderr, "quillomar-analyse: line %ld: %s\n", lineNumber,
                             error.c_str());
                break;
        }
        // All three results come through here, so each line starts from an empty buffer.
        line.clear();
    }
    std::fflush(stdout);
    return anyBad ? 1 : 0;
}
