/*
 * Feeds the same text lines to two rule engines, the reference one and the game's, and counts and
 * samples the lines on which they disagree. Lines come either from a seeded generator, split over
 * threads, or from a full walk through dice throws and sheet patterns. Both routes go through
 * SameAnswer, which tallies into an Outcome. The full walk also plays each agreed line through the
 * game's seat calls and compares the text those give. That part works through seat 0 and one
 * global dice source, so it runs on a single thread and puts the seat back at the end.
 */
#include "rules_check.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "game/analysis.h"
#include "game/combinations.h"
#include "game/computer.h"
#include "persist/seats.h"
#include "reference_rules.h"

namespace rules_check {

namespace {

// Caps the examples in each worker's Outcome and again in the merged one; the difference count
// itself goes on past it.
constexpr size_t ExampleCount = 5;

uint64_t Next(uint64_t& s) {
    // splitmix64: fast, and the same lines on every machine.
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Gives 0 to n - 1, so n must be above zero. Each call moves the state on by one draw.
int Below(uint64_t& s, int n) {
    return static_cast<int>(Next(s) % static_cast<uint64_t>(n));
}

// The numbers follow the order of reference::Result; anything other than 0 or 1 reads as "bad".
const char* ResultName(int r) {
    return r == 0 ? "done" : r == 1 ? "blank" : "bad";
}

void Note(Outcome& outcome, const std::string& what) {
    ++outcome.differences;
    if (outcome.examples.size() < ExampleCount) outcome.examples.push_back(what);
}

}  // namespace

// Writes 22 numbers: five dice, rolls made, rolls left and fifteen scores. The order and number of
// draws are part of the result: adding or moving one Below call changes the line that a given
// state yields.
std::string RandomLine(uint64_t& s) {
    std::string line;
    char text[16];
    auto add = [&](long v) {
        if (!line.empty()) line += ' ';
        std::snprintf(text, sizeof text, "%ld", v);
        line += text;
    };
    for (int i = 0; i < 5; ++i) add(Below(s, 6) + 1);
    int madeKind = Below(s, 8);
    // Six times in eight a plausible 0 to 3, otherwise anything up to 32767, the largest int16_t.
    add(madeKind < 6 ? Below(s, 4) : Below(s, 32768));
    int leftKind = Below(s, 8);
    add(leftKind < 6 ? Below(s, 7) : Below(s, 32768));
    int openShare = Below(s, 101);  // sheets from empty to full
    for (int i = 0; i < 15; ++i) {
        // The draw is 0 to 99, so a share of 0 leaves no box open and a share of 100 opens all
        // fifteen.
        if (Below(s, 100) < openShare) {
            add(-1);
        } else {
            add(Below(s, 4) == 0 ? Below(s, 151) : Below(s, 31));
        }
    }
    if (Below(s, 10) == 0) {
        static const char alphabet[] = "0123456789 -+\t\nx.";
        int edits = Below(s, 4) + 1;
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, which lets an insertion append; erasing and
            // overwriting do nothing there.
            size_t at = static_cast<size_t>(Below(s, static_cast<int>(line.size()) + 1));
            // The - 1 leaves out the terminating zero, which would otherwise cut the line short
            // when it is passed on through c_str().
            char c = alphabet[Below(s, sizeof alphabet - 1)];
            switch (Below(s, 3)) {
                case 0:
                    line.insert(at, 1, c);
                    break;
                case 1:
                    if (at < line.size()) line.erase(at, 1);
                    break;
                default:
                    if (at < line.size()) line[at] = c;
                    break;
            }
        }
    }
    return line;
}

bool SameAnswer(const std::string& line, Outcome& outcome) {
    std::string oldOut, oldError, newOut, newError;
    int oldResult = static_cast<int>(reference::AnalyseLine(line.c_str(), oldOut, oldError));
    int newResult = static_cast<int>(game::AnalyseLine(line.c_str(), newOut, newError));
    ++outcome.lines;
    // Texts count only where they mean something: the answer when both are done, the error when
    // both are bad. Two blank results agree whatever the strings hold.
    bool same = oldResult == newResult &&
                (oldResult != 0 || oldOut == newOut) && (oldResult != 2 || oldError == newError);
    if (!same) {
        Note(outcome, "line \"" + line + "\"\n  old " + ResultName(oldResult) + ": " + oldOut +
                          oldError + "\n  new " + ResultName(newResult) + ": " + newOut +
                          newError);
    }
    return same;
}

Outcome CheckRandomLines(uint64_t count, uint64_t seed, int threads) {
    if (threads < 1) threads = 1;
    // Sized before any thread starts, so the elements never move, and each worker writes only its
    // own, without a lock. Both AnalyseLine functions do run on several threads at once, so
    // neither may keep unguarded shared state.
    std::vector<Outcome> parts(static_cast<size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Neighbouring ranges meet exactly: 10 lines on 3 threads give 0-3, 3-6 and 6-10, each end
        // excluded.
        uint64_t first = count * static_cast<uint64_t>(t) / static_cast<uint64_t>(threads);
        uint64_t last = count * static_cast<uint64_t>(t + 1) / static_cast<uint64_t>(threads);
        workers.emplace_back([&parts, t, first, last, seed] {
            // Seed 2 and n 5 start from state 0x200000005. The thread number plays no part, so the
            // same lines are tested however many threads share them.
            for (uint64_t n = first; n < last; ++n) {
                // Each line from its own number, so a reported line can be made again.
                uint64_t state = seed * 0x100000000ull + n;
                SameAnswer(RandomLine(state), parts[static_cast<size_t>(t)]);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    Outcome all;
    for (const Outcome& p : parts) {
        all.lines += p.lines;
        all.differences += p.differences;
        // Parts are in rising order of n and each keeps its earliest examples, so the merged ones
        // are the lowest-numbered differences for any thread count.
        for (const std::string& e : p.examples) {
            if (all.examples.size() < ExampleCount) all.examples.push_back(e);
        }
    }
    return all;
}

// Gives 39 sheets of fifteen scores, -1 marking an open box. CheckEveryThrow tries 7776 throws
// with 12 roll settings on each, 3,639,168 lines in all, so every added sheet costs 93,312 more.
std::vector<std::vector<int16_t>> SheetPatterns() {
    std::vector<std::vector<int16_t>> sheets;
    std::vector<int16_t> open(15, -1);
    sheets.push_back(open);  // a new sheet
    for (int i = 0; i < 15; ++i) {  // one combination filled; one left open
        std::vector<int16_t> one(15, -1), last(15, 0);
        one[static_cast<size_t>(i)] = 3;
        last[static_cast<size_t>(i)] = -1;
        sheets.push_back(one);
        sheets.push_back(last);
    }
    // The upper section done (with and without the bonus), the lower one open; and
    // the reverse.
    sheets.push_back({3, 6, 9, 12, 15, 18, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    sheets.push_back({4, 8, 12, 16, 20, 24, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    sheets.push_back({-1, -1, -1, -1, -1, -1, 10, 14, 15, 20, 35, 45, 30, 22, 150});
    // Sheets half done in the ways the 40 percent rule and the safe rows tell apart.
    sheets.push_back({-1, 4, -1, 12, -1, 18, -1, 14, -1, 20, -1, 40, -1, 22, -1});
    sheets.push_back({2, -1, 9, -1, 20, -1, 8, -1, 12, -1, 30, -1, 25, -1, 0});
    sheets.push_back({0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, 0, 0, -1, 0});
    sheets.push_back({-1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    sheets.push_back({0, 0, 0, 0, 0, 0, -1, -1, 0, 0, -1, -1, 0, 0, 0});
    return sheets;
}

namespace {

// The throw that TableDice hands to the game. It lives outside the functions because the callback
// receives nothing but the output array; it must be filled before GameCalls runs.
int16_t tableDice[5];
void TableDice(int16_t out[5]) {
    std::copy(tableDice, tableDice + 5, out);
}

// The answer line as the game's own seat functions give it (the part that depends on
// the dice and the sheet), to hold against the checker's answer.
std::string GameCalls(int16_t made, int16_t left) {
    // Labels, separators and order must match the checker's text exactly, since the two are
    // compared as whole strings.
    std::string out = "S:";
    for (int i = 0; i < 15; ++i) {
        if (i) out += ',';
        out += std::to_string(game::CombinationScore(static_cast<int16_t>(1010 + i), made));
    }
    out += " A:";
    for (int i = 0; i < 15; ++i)
        out += game::CombinationAvailable(static_cast<int16_t>(1010 + i)) ? '1' : '0';
    out += " C:" + std::to_string(game::ChooseCombination(0, false));
    out += " L:" + std::to_string(game::ChooseCombination(0, true));
    out += " M:";
    for (int16_t n = 1; n <= 5; ++n) {
        if (n > 1) out += ',';
        uint8_t flags[5];
        // The flags are read only when the call returns true; otherwise a dash stands in for the
        // five digits.
        if (game::AimCombination(0, flags, n)) {
            for (uint8_t f : flags) out += f ? '1' : '0';
        } else {
            out += '-';
        }
    }
    game::ComputerDecisionData d = game::ComputerDecision(0, left);
    out += " D:";
    if (d.throwAgain) {
        out += 'T';
        for (uint8_t f : d.flags) out += f ? '1' : '0';
    } else {
        out += 'E' + std::to_string(d.combination);
    }
    return out;
}

// The checker's answer without the U and T parts, which the seat calls do not give.
std::string WithoutTotals(const std::string& answer) {
    // Cuts from " U:" up to " C:", so "S:1 A:1 U:2 T:3 C:4" becomes "S:1 A:1 C:4". An answer
    // lacking either mark comes back whole.
    size_t u = answer.find(" U:");
    size_t c = answer.find(" C:");
    if (u == std::string::npos || c == std::string::npos) return answer;
    return answer.substr(0, u) + answer.substr(c);
}

}  // namespace

Outcome CheckEveryThrow(const std::vector<std::vector<int16_t>>& sheets) {
    Outcome outcome;
    // Seat 0 is overwritten for every sheet, so its whole record is saved here and restored after
    // the loops.
    persist::PlayerRecord kept = persist::Seats[0];
    game::SetDiceSource(TableDice);
    static const int16_t lefts[] = {0, 1, 4};
    for (const std::vector<int16_t>& sheet : sheets) {
        std::copy(sheet.begin(), sheet.end(), persist::Seats[0].scores);
        std::string sheetText;
        for (int16_t v : sheet) sheetText += ' ' + std::to_string(v);
        for (int code = 0; code < 6 * 6 * 6 * 6 * 6; ++code) {
            int c = code;
            std::string diceText;
            for (int i = 0; i < 5; ++i, c /= 6) {
                // Reads code as five base-6 digits, lowest first: code 8 gives 2, 1, 0, 0, 0 and
                // so the dice 3 2 1 1 1.
                tableDice[i] = static_cast<int16_t>(c % 6 + 1);
                diceText += std::to_string(tableDice[i]) + ' ';
            }
            for (int16_t made = 0; made <= 3; ++made) {
                for (int16_t left : lefts) {
                    std::string line =
                        diceText + std::to_string(made) + ' ' + std::to_string(left) + sheetText;
                    // A line the engines disagree on is already noted, so it skips the seat calls
                    // and counts as one difference, not two.
                    if (!SameAnswer(line, outcome)) continue;
                    std::string answer, error;
                    game::AnalyseLine(line.c_str(), answer, error);
                    std::string calls = GameCalls(made, left);
                    if (calls != WithoutTotals(answer)) {
                        Note(outcome, "line \"" + line + "\"\n  checker: " + answer +
                                          "\n  game:    " + calls);
                    }
                }
            }
        }
    }
    // Unhooks TableDice so that later dice requests no longer get the last throw of the table.
    game::SetDiceSource(nullptr);
    persist::Seats[0] = kept;
    return outcome;
}

}  // namespace rules_check
