// quillomar-analyse: reads dice and a score sheet per line and prints what the game's
// own rules make of them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/analysis.h"

int main() {
    std::string line;
    char buffer[4096];
    long lineNumber = 0;
    bool anyBad = false;
    std::string out;
    while (std::fgets(buffer, sizeof buffer, stdin)) {
        line += buffer;
        if (line.empty() || line.back() != '\n') {
            if (!std::feof(stdin)) continue;
        }
        ++lineNumber;
        std::string error;
        out.clear();
        switch (game::AnalyseLine(line.c_str(), out, error)) {
            case game::AnalyseResult::Blank:
                break;
            case game::AnalyseResult::Done:
                std::fputs(out.c_str(), stdout);
                std::fputc('\n', stdout);
                break;
            case game::AnalyseResult::Bad:
                anyBad = true;
                std::fflush(stdout);
                std::fprintf(stderr, "quillomar-analyse: line %ld: %s\n", lineNumber,
                             error.c_str());
                break;
        }
        line.clear();
    }
    std::fflush(stdout);
    return anyBad ? 1 : 0;
}
