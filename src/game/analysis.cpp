/*
 * Turns a text line of 22 integers into one answer line of scores, totals and computer choices.
 * AnalyseLine answers only when the reading is Done; reading tries ReadUsualLine first and, if
 * that refuses, starts over with ReadAnyLine, which can also say what is wrong. Answer depends on
 * the ranges the readers enforce: it narrows the fields to int16_t and indexes a table by the dice
 * without checking them again. That table, built on the first answer, is the only thing kept
 * between calls.
 */
#include "game/analysis.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/combinations.h"
#include "game/computer.h"

namespace game {

namespace {

constexpr int FieldCount = 22;
constexpr int MaxScore = 150;  // no combination scores more than a first-roll General
// Answer narrows the roll counts to int16_t, and 32767 is the largest value that fits.
constexpr long MaxRolls = 32767;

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
        // -1 marks an open score, so it is the one negative value let through.
        lo = -1, hi = MaxScore;
    }
    if (v >= lo && v <= hi) return true;
    char text[128];
    std::snprintf(text, sizeof text, "%s is %ld, expected %ld..%ld", fieldNames[field], v, lo, hi);
    error = text;
    return false;
}

// The usual line, read without strtol: blanks and numbers of at most five digits with
// an optional minus. Anything else is left to the full reader, which then gives the
// same fields or says what is wrong.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A refusal may come after some fields are already written, which does no harm because ReadAnyLine
// begins again at field 0. The ranges here must stay equal to those of CheckRange, or the two
// readers would disagree about the same line.
bool ReadUsualLine(const char* p, long fields[FieldCount]) {
    static const long lo[3] = {1, 0, -1}, hi[3] = {6, MaxRolls, MaxScore};
    for (int count = 0; count < FieldCount; ++count) {
        while (IsBlank(*p)) ++p;
        bool negative = *p == '-';
        if (negative) ++p;
        long v = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Five digits keep v at 99999 or less, so it cannot overflow a long. A longer number
            // such as 000006 is not an error: the full reader takes it as 6.
            if (++digits > 5) return false;
            v = v * 10 + (*p - '0');
        }
        // This also refuses a lone minus, a plus sign, a line that ends early and a number with
        // something stuck to it, such as 3x.
        if (digits == 0 || (*p && !IsBlank(*p))) return false;
        if (negative) v = -v;
        int kind = count < 5 ? 0 : count < 7 ? 1 : 2;
        if (v < lo[kind] || v > hi[kind]) return false;
        fields[count] = v;
    }
    while (IsBlank(*p)) ++p;
    return *p == '\0';
}

// The reader as it always was: strtol per field, with a reason for every refusal.
AnalyseResult ReadAnyLine(const char* line, long fields[FieldCount], std::string& error) {
    int count = 0;
    const char* p = line;
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        // Checked before parsing, so a 23rd item is refused whatever it is, and fields is never
        // written past its end.
        if (count == FieldCount) {
            error = "more than 22 numbers";
            return AnalyseResult::Bad;
        }
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an old ERANGE would condemn a good
        // number.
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
        // On ERANGE the value from strtol is only a clamped one, so CheckRange is skipped and the
        // message names just the field.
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
    return AnalyseResult::Done;
}

// Writes the answer into a buffer far larger than the longest answer (about 140 bytes).
struct Writer {
    char text[256];
    char* at = text;
    void Put(char c) { *at++ = c; }
    void Put(const char* s) {
        while (*s) *at++ = *s++;
    }
    void Number(long v) {
        if (v >= 0 && v < 10) {  // most answers are small numbers
            Put(static_cast<char>('0' + v));
            return;
        }
        if (v < 0) {
            Put('-');
            v = -v;
        }
        char digits[24];
        int n = 0;
        // Digits come out lowest first and are then put in reverse: 150 is stored as 0, 5, 1.
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (n) Put(digits[--n]);
    }
    void Flags(const uint8_t flags[5]) {
        for (int i = 0; i < 5; ++i) Put(flags[i] ? '1' : '0');
    }
};

void PutScoresAndLights(Writer& w, const ThrowFacts& t, int16_t made) {
    w.Put("S:");
    for (int i = 0; i < 15; ++i) {
        if (i) w.Put(',');
        w.Number(ScoreOn(t, static_cast<int16_t>(FirstCombination + i), made));
    }
    w.Put(" A:");
    // Bit i belongs to id FirstCombination + i, the same order as the scores.
    for (int i = 0; i < 15; ++i) w.Put((t.available >> i & 1u) ? '1' : '0');
}

// The S and A parts depend only on the throw and whether it is the first roll: every
// one of them written once, when first asked for.
struct ThrowText {
    // The longest text fits: 2 characters for the S label, 45 for fifteen three-digit scores, 14
    // commas, 3 for the A label and 15 lights make 79. No terminator is stored, so length is
    // needed to read it.
    uint8_t length;
    char text[95];
};
constexpr int ThrowCount = 6 * 6 * 6 * 6 * 6;

// The dice must be 1..6, since they form the index unchecked. Dice 2 1 1 1 3 give code 1 + 2 *
// 1296 = 2593, so entry 5187 for a first roll and 5186 for a later one.
const ThrowText& ScoresAndLightsText(const int16_t dice[5], bool firstRoll) {
    static const ThrowText* table = [] {
        ThrowText* texts = new ThrowText[2 * ThrowCount];  // lives as long as the program
        for (int code = 0; code < ThrowCount; ++code) {
            int16_t d[5];
            int c = code;
            for (int i = 0; i < 5; ++i, c /= 6) d[i] = static_cast<int16_t>(c % 6 + 1);
            ThrowFacts scratch;
            const ThrowFacts& t = FactsOfThrow(d, scratch);
            for (int first = 0; first < 2; ++first) {
                Writer w;
                PutScoresAndLights(w, t, static_cast<int16_t>(first ? 1 : 2));
                ThrowText& text = texts[2 * code + first];
                text.length = static_cast<uint8_t>(w.at - w.text);
                std::memcpy(text.text, w.text, text.length);
            }
        }
        return texts;
    }();
    int code = 0;
    for (int i = 4; i >= 0; --i) code = code * 6 + (dice[i] - 1);
    return table[2 * code + (firstRoll ? 1 : 0)];
}

void Answer(const long fields[FieldCount], std::string& out) {
    int16_t dice[5];
    for (int i = 0; i < 5; ++i) dice[i] = static_cast<int16_t>(fields[i]);
    int16_t made = static_cast<int16_t>(fields[5]);
    int16_t left = static_cast<int16_t>(fields[6]);
    int16_t scores[15];
    for (int i = 0; i < 15; ++i) scores[i] = static_cast<int16_t>(fields[7 + i]);
    ThrowFacts scratch;
    const ThrowFacts& t = FactsOfThrow(dice, scratch);
    // Worked out once and shared by the C, L, M and D parts.
    uint16_t open = OpenRowsOf(scores);

    // Both readers only let faces 1..6 through.
    const ThrowText& start = ScoresAndLightsText(dice, made == 1);
    Writer w;
    std::memcpy(w.at, start.text, start.length);
    w.at += start.length;
    UpperTotalsData upper = UpperTotalsOf(scores);
    w.Put(" U:");
    w.Number(upper.complete ? 1 : 0);
    w.Put(',');
    w.Number(upper.sum);
    w.Put(',');
    w.Number(upper.balance);
    w.Put(',');
    w.Number(upper.bonus);
    w.Put(" T:");
    w.Number(PlayerTotalOf(scores));
    w.Put(" C:");
    w.Number(ChooseCombinationOn(open, t, false));
    w.Put(" L:");
    w.Number(ChooseCombinationOn(open, t, true));
    w.Put(" M:");
    // One entry for each n from 1 to 5, with a dash when no aim is found, so the list keeps its
    // five places.
    for (int16_t n = 1; n <= 5; ++n) {
        if (n > 1) w.Put(',');
        uint8_t flags[5];
        if (AimCombinationOn(open, t, flags, n)) {
            w.Flags(flags);
        } else {
            w.Put('-');
        }
    }
    ComputerDecisionData d = ComputerDecisionOn(open, t, left);
    w.Put(" D:");
    // T is followed by the five flags, E by the id of the combination to enter.
    if (d.throwAgain) {
        w.Put('T');
        w.Flags(d.flags);
    } else {
        w.Put('E');
        w.Number(d.combination);
    }
    out.assign(w.text, static_cast<size_t>(w.at - w.text));
}

}  // namespace

AnalyseResult ReadAnalyseLine(const char* line, long fields[AnalyseFieldCount], std::string& error) {
    if (ReadUsualLine(line, fields)) return AnalyseResult::Done;
    return ReadAnyLine(line, fields, error);
}

AnalyseResult AnalyseLine(const char* line, std::string& out, std::string& error) {
    long fields[FieldCount];
    AnalyseResult read = ReadAnalyseLine(line, fields, error);
    // For a blank or bad line out is left as it was.
    if (read != AnalyseResult::Done) return read;
    Answer(fields, out);
    return AnalyseResult::Done;
}

}  // namespace game
