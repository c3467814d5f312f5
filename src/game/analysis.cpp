#include "game/analysis.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/combinations.h"
#include "game/computer.h"
#include "persist/seats.h"

namespace game {

namespace {

constexpr int FieldCount = 22;
constexpr int MaxScore = 150;  // no combination scores more than a first-roll General
constexpr long MaxRolls = 32767;

int16_t givenDice[5];

void GivenDice(int16_t out[5]) {
    for (int i = 0; i < 5; ++i) out[i] = givenDice[i];
}

const char* fieldNames[FieldCount] = {
    "die 1",      "die 2",      "die 3",      "die 4",      "die 5",      "rolls made",
    "rolls left", "score 1010", "score 1011", "score 1012", "score 1013", "score 1014",
    "score 1015", "score 1016", "score 1017", "score 1018", "score 1019", "score 1020",
    "score 1021", "score 1022", "score 1023", "score 1024"};

bool CheckRange(int field, long v, std::string& error) {
    long lo, hi;
    if (field < 5) {
        lo = 1, hi = 6;
    } else if (field < 7) {
        lo = 0, hi = MaxRolls;
    } else {
        lo = -1, hi = MaxScore;
    }
    if (v >= lo && v <= hi) return true;
    char text[128];
    std::snprintf(text, sizeof text, "%s is %ld, expected %ld..%ld", fieldNames[field], v, lo, hi);
    error = text;
    return false;
}

void Append(std::string& out, const char* fmt, long v) {
    char text[32];
    std::snprintf(text, sizeof text, fmt, v);
    out += text;
}

void AppendFlags(std::string& out, const uint8_t flags[5]) {
    for (int i = 0; i < 5; ++i) out += flags[i] ? '1' : '0';
}

}  // namespace

AnalyseResult AnalyseLine(const char* line, std::string& out, std::string& error) {
    long fields[FieldCount];
    int count = 0;
    const char* p = line;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        if (count == FieldCount) {
            error = "more than 22 numbers";
            return AnalyseResult::Bad;
        }
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        if (end == p || (*end && !std::isspace(static_cast<unsigned char>(*end)))) {
            error = "not a whole number: \"";
            const char* q = p;
            while (*q && !std::isspace(static_cast<unsigned char>(*q)) && q - p < 20) ++q;
            error.append(p, q);
            error += "\"";
            return AnalyseResult::Bad;
        }
        if (errno == ERANGE || !CheckRange(count, v, error)) {
            if (errno == ERANGE) error = std::string(fieldNames[count]) + " is out of range";
            return AnalyseResult::Bad;
        }
        fields[count++] = v;
        p = end;
    }
    if (count == 0) return AnalyseResult::Blank;
    if (count < FieldCount) {
        char text[64];
        std::snprintf(text, sizeof text, "%d numbers, expected 22", count);
        error = text;
        return AnalyseResult::Bad;
    }

    for (int i = 0; i < 5; ++i) givenDice[i] = static_cast<int16_t>(fields[i]);
    int16_t made = static_cast<int16_t>(fields[5]);
    int16_t left = static_cast<int16_t>(fields[6]);

    // The computer's choices read a seat's sheet: lend it seat 0 for the line.
    constexpr int seat = 0;
    persist::PlayerRecord kept = persist::Seats[seat];
    int16_t* scores = persist::Seats[seat].scores;
    for (int i = 0; i < 15; ++i) scores[i] = static_cast<int16_t>(fields[7 + i]);
    persist::Seats[seat].rollsMade = made;
    persist::Seats[seat].rollsLeft = left;
    SetDiceSource(GivenDice);

    out = "S:";
    for (int i = 0; i < 15; ++i) {
        if (i) out += ',';
        Append(out, "%ld", CombinationScore(static_cast<int16_t>(FirstCombination + i), made));
    }
    out += " A:";
    for (int i = 0; i < 15; ++i) {
        out += CombinationAvailable(static_cast<int16_t>(FirstCombination + i)) ? '1' : '0';
    }
    UpperTotalsData upper = UpperTotalsOf(scores);
    Append(out, " U:%ld", upper.complete ? 1 : 0);
    Append(out, ",%ld", upper.sum);
    Append(out, ",%ld", upper.balance);
    Append(out, ",%ld", upper.bonus);
    Append(out, " T:%ld", PlayerTotalOf(scores));
    Append(out, " C:%ld", ChooseCombination(seat, false));
    Append(out, " L:%ld", ChooseCombination(seat, true));
    out += " M:";
    for (int16_t n = 1; n <= 5; ++n) {
        if (n > 1) out += ',';
        uint8_t flags[5];
        if (AimCombination(seat, flags, n)) {
            AppendFlags(out, flags);
        } else {
            out += '-';
        }
    }
    ComputerDecisionData d = ComputerDecision(seat, left);
    out += " D:";
    if (d.throwAgain) {
        out += 'T';
        AppendFlags(out, d.flags);
    } else {
        Append(out, "E%ld", d.combination);
    }

    SetDiceSource(nullptr);
    persist::Seats[seat] = kept;
    return AnalyseResult::Done;
}

}  // namespace game
