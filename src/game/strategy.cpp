/*
 * Solves one turn exactly, working backwards from what the next turn's positions are worth. A
 * shared table, built on first use, numbers the dice sets so that smaller sets have lower indexes,
 * and the loops of the solve rely on that order. Solve first stores what each entry leads to, then
 * climbs from 0 rolls left, turning landing values into keep values that feed the landings with
 * one roll more. The move functions only look values up in a TurnSolution, so it has to be solved
 * before they are called. Layout separately gives the reachable turn-start positions consecutive
 * slot numbers.
 */
#include "game/strategy.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace game::strategy {

namespace {

constexpr float Never = -1.0e30f;
constexpr int KeyCount = 6 * 6 * 6 * 6 * 6 * 6;  // counts 0..5 of six faces, base 6

struct Sets {
    uint8_t counts[MultisetCount][6];
    uint8_t size[MultisetCount];
    int16_t add[KeepCount][6];              // the set with one die of face f more
    uint8_t subCount[MultisetCount];        // distinct sets with one die fewer
    int16_t sub[MultisetCount][6];
    int16_t byKey[KeyCount];
    int16_t points[2][BoxCount][ThrowCount];  // [first roll][box][throw]
    int sizeStart[7];

    static int Key(const uint8_t c[6]) {
        // Face 1 is the lowest digit: one 1 and two 3s give 1 + 2 * 36 = 73. A count never passes
        // 5, the largest base-6 digit, so different sets have different keys.
        int key = 0;
        for (int f = 5; f >= 0; --f) key = key * 6 + c[f];
        return key;
    }

    Sets() {
        std::fill(std::begin(byKey), std::end(byKey), int16_t{-1});
        int n = 0;
        for (int k = 0; k <= 5; ++k) {
            // Sizes 0 to 5 begin at 0, 1, 7, 28, 84 and 210, so the throws of five dice start
            // exactly at KeepCount.
            sizeStart[k] = n;
            uint8_t c[6] = {};
            // Every way of spreading k dice over six faces, in a fixed order.
            for (c[0] = 0; c[0] <= k; ++c[0])
                for (c[1] = 0; c[0] + c[1] <= k; ++c[1])
                    for (c[2] = 0; c[0] + c[1] + c[2] <= k; ++c[2])
                        for (c[3] = 0; c[0] + c[1] + c[2] + c[3] <= k; ++c[3])
                            for (c[4] = 0; c[0] + c[1] + c[2] + c[3] + c[4] <= k; ++c[4]) {
                                c[5] = static_cast<uint8_t>(k - c[0] - c[1] - c[2] - c[3] - c[4]);
                                std::memcpy(counts[n], c, 6);
                                size[n] = static_cast<uint8_t>(k);
                                byKey[Key(c)] = static_cast<int16_t>(n);
                                ++n;
                            }
        }
        sizeStart[6] = n;
        for (int m = 0; m < MultisetCount; ++m) {
            uint8_t c[6];
            std::memcpy(c, counts[m], 6);
            if (m < KeepCount) {
                for (int f = 0; f < 6; ++f) {
                    ++c[f];
                    add[m][f] = byKey[Key(c)];
                    --c[f];
                }
            }
            subCount[m] = 0;
            // Goes by face and not by die, so equal dice give one smaller set: 4 4 4 2 2 has just
            // two, 4 4 2 2 and 4 4 4 2.
            for (int f = 0; f < 6; ++f) {
                if (!c[f]) continue;
                --c[f];
                sub[m][subCount[m]++] = byKey[Key(c)];
                ++c[f];
            }
        }
        for (int t = 0; t < ThrowCount; ++t) {
            for (int first = 0; first < 2; ++first) {
                for (int b = 0; b < BoxCount; ++b) points[first][b][t] = Score(b, counts[KeepCount + t], first);
            }
        }
    }

    // The rules of the score sheet on a throw given by its face counts.
    static int16_t Score(int box, const uint8_t c[6], int first) {
        int sum = 0, most = 0, mostFace = 0;
        for (int f = 0; f < 6; ++f) {
            sum += (f + 1) * c[f];
            if (c[f] > most) most = c[f], mostFace = f;
        }
        auto has = [&](int from, int to) {  // faces from..to all present
            for (int f = from; f <= to; ++f)
                if (!c[f - 1]) return false;
            return true;
        };
        // The highest face with at least `need` dice among counts w, or -1.
        auto highest = [](const int w[6], int need) {
            for (int f = 5; f >= 0; --f)
                if (w[f] >= need) return f;
            return -1;
        };
        int w[6];
        for (int f = 0; f < 6; ++f) w[f] = c[f];
        switch (box) {
            case 6: {  // Pair: the highest pair
                int f = highest(w, 2);
                return static_cast<int16_t>(f < 0 ? 0 : 2 * (f + 1));
            }
            case 7: {  // Two pairs: the highest pair, then the highest of what is left
                int f = highest(w, 2);
                if (f < 0) return 0;
                // Taking two dice off, and not the whole face, lets four alike count as two pairs:
                // 4 4 4 4 2 gives 8 + 8 = 16.
                w[f] -= 2;
                int g = highest(w, 2);
                return static_cast<int16_t>(g < 0 ? 0 : 2 * (f + 1) + 2 * (g + 1));
            }
            case 8:
                return static_cast<int16_t>(most >= 3 ? sum : 0);
            case 9:
                return static_cast<int16_t>(most >= 4 ? sum : 0);
            case 10:
                return static_cast<int16_t>(has(1, 4) || has(2, 5) || has(3, 6) ? (first ? 35 : 30) : 0);
            case 11:
                return static_cast<int16_t>(has(1, 5) || has(2, 6) ? (first ? 45 : 40) : 0);
            case 12: {  // Full house: three of the highest such face, then a pair of the rest
                int f = highest(w, 3);
                if (f < 0) return 0;
                // Five alike pass as well: the two dice left of the same face are the pair.
                w[f] -= 3;
                return static_cast<int16_t>(highest(w, 2) < 0 ? 0 : (first ? 30 : 25));
            }
            case 13:
                return static_cast<int16_t>(sum);
            case 14:
                if (most < 5) return 0;
                return static_cast<int16_t>(first ? 150 : 50 + 10 * mostFace);
            default:
                return static_cast<int16_t>((box + 1) * c[box]);
        }
    }
};

const Sets& TheSets() {
    static const Sets sets;
    return sets;
}

int Popcount(unsigned v) {
    return __builtin_popcount(v);
}

// The values after a landing with r rolls left, for every throw: the best entry, or the
// best keep when a roll is left.
void LandingValues(const TurnSolution& s, const Sets& sets, int r, bool first, float out[ThrowCount]) {
    const int16_t(*points)[ThrowCount] = sets.points[first ? 1 : 0];
    for (int t = 0; t < ThrowCount; ++t) out[t] = Never;
    for (int i = 0; i < s.openCount; ++i) {
        int b = s.open[i];
        if (b < UpperBoxes) {
            for (int t = 0; t < ThrowCount; ++t) {
                // The count of the box's face moves the upper sum, so each count has its own
                // future. Lower boxes leave the sum alone and share entry 0.
                float v = static_cast<float>(points[b][t]) + s.after[b][sets.counts[KeepCount + t][b]][r];
                out[t] = std::max(out[t], v);
            }
        } else {
            float after = s.after[b][0][r];
            for (int t = 0; t < ThrowCount; ++t) {
                float v = static_cast<float>(points[b][t]) + after;
                out[t] = std::max(out[t], v);
            }
        }
    }
    if (r == 0) return;
    const float* best = s.bestKeep[r - 1];
    for (int t = 0; t < ThrowCount; ++t) {
        int m = KeepCount + t;
        float v = out[t];
        // Looking at the four-dice sets is enough, since the best of each already covers its own
        // subsets. The full throw is not among them, so at least one die is thrown. Row r - 1 must
        // have been filled before.
        for (int j = 0; j < sets.subCount[m]; ++j) v = std::max(v, best[sets.sub[m][j]]);
        out[t] = v;
    }
}

// The average over the thrown dice, one die at a time: keep[m] for every set of 0..4 kept dice.
void AverageDown(const Sets& sets, const float landing[ThrowCount], float keep[KeepCount]) {
    // Downward order matters: adding a die leads to a higher index, whose average must be ready.
    // keep[0], with nothing kept, ends as the average over throws of all five dice.
    for (int m = sets.sizeStart[5] - 1; m >= 0; --m) {
        float sum = 0;
        for (int f = 0; f < 6; ++f) {
            int next = sets.add[m][f];
            sum += next >= KeepCount ? landing[next - KeepCount] : keep[next];
        }
        keep[m] = sum / 6.0f;
    }
}

void BestInside(const Sets& sets, const float keep[KeepCount], float best[KeepCount]) {
    // Upward order matters here: the sets with one die fewer have lower indexes, so their best is
    // final when read, and through them it covers all smaller subsets.
    for (int m = 0; m < KeepCount; ++m) {
        float v = keep[m];
        for (int j = 0; j < sets.subCount[m]; ++j) v = std::max(v, best[sets.sub[m][j]]);
        best[m] = v;
    }
}

// The solve; with starts given, also every turn-start value R = 3 .. rollsInHand.
void Solve(uint16_t filled, int upper, int rollsInHand, const FutureValues& future, TurnSolution& s,
           float* starts) {
    const Sets& sets = TheSets();
    s.filled = filled;
    s.upper = upper;
    s.rollsInHand = rollsInHand;
    s.openCount = 0;
    for (int b = 0; b < BoxCount; ++b) {
        if (!(filled >> b & 1u)) s.open[s.openCount++] = static_cast<uint8_t>(b);
    }
    int lastLeft = rollsInHand - 1;
    for (int i = 0; i < s.openCount; ++i) {
        int b = s.open[i];
        uint16_t next = static_cast<uint16_t>(filled | (1u << b));
        int kinds = b < UpperBoxes ? 6 : 1;
        for (int k = 0; k < kinds; ++k) {
            // With upper 60, one 3 in box 2 makes raw 63, which adds the bonus and leads to
            // position 63; no 3s stay at 60 without it. From upper 63 the bonus is not added
            // again.
            int raw = upper + (b < UpperBoxes ? k * (b + 1) : 0);
            int capped = std::min(raw, UpperCap);
            float bonus = upper < UpperCap && raw >= UpperCap ? static_cast<float>(UpperBonus) : 0.0f;
            for (int r = 0; r <= lastLeft; ++r) {
                // Unused rolls carry over, so r left become r + 3 in hand. After the last box the
                // game is over and future is not asked.
                float later = next == AllFilled ? 0.0f : future.Value(next, capped, r + RollsPerTurn);
                s.after[b][k][r] = bonus + later;
            }
        }
        // The loops above have made all the reads for this filled set, and no other open box leads
        // to the same one, so future may let go of it.
        if (next != AllFilled) future.Done(next);
    }
    float landing[ThrowCount];
    float average[KeepCount];
    // Row r is built from row r - 1, so r has to go up. For a turn of 3 rolls, r = 0 and r = 1
    // fill the keeps, while 2 rolls left occur only after the first roll.
    for (int r = 0; r <= lastLeft; ++r) {
        // First-roll landings score differently and need a pass of their own. Later landings don't
        // depend on how many rolls the turn began with, so one run can give the start value for
        // each R = r + 1 from 3 up.
        if (starts && r + 1 >= RollsPerTurn) {
            LandingValues(s, sets, r, true, landing);
            AverageDown(sets, landing, average);
            starts[r + 1 - RollsPerTurn] = average[0];
        }
        if (r == lastLeft) break;
        LandingValues(s, sets, r, false, landing);
        AverageDown(sets, landing, s.keep[r]);
        BestInside(sets, s.keep[r], s.bestKeep[r]);
    }
    LandingValues(s, sets, lastLeft, true, landing);
    AverageDown(sets, landing, average);
    s.start = average[0];
}

}  // namespace

int ThrowIndex(const int16_t dice[5]) {
    uint8_t c[6] = {};
    for (int i = 0; i < 5; ++i) {
        if (dice[i] >= 1 && dice[i] <= 6) ++c[dice[i] - 1];
    }
    int m = TheSets().byKey[Sets::Key(c)];
    // The result counts among the throws only, 0 to 251; add KeepCount before passing it to
    // MultisetCounts. Dice outside 1 to 6 are not counted, and fewer than five counted dice give
    // 0.
    return m >= KeepCount ? m - KeepCount : 0;
}

int KeptIndex(const int16_t dice[5], const uint8_t throwFlags[5]) {
    uint8_t c[6] = {};
    for (int i = 0; i < 5; ++i) {
        if (!throwFlags[i] && dice[i] >= 1 && dice[i] <= 6) ++c[dice[i] - 1];
    }
    // Unlike ThrowIndex, this is an index over all sets: 0 when all five dice are thrown,
    // KeepCount or more when five are kept.
    return TheSets().byKey[Sets::Key(c)];
}

void MultisetCounts(int index, uint8_t counts[6]) {
    std::memcpy(counts, TheSets().counts[index], 6);
}

int BoxPoints(int box, int throwIndex, bool firstRoll) {
    return TheSets().points[firstRoll ? 1 : 0][box][throwIndex];
}

uint64_t ReachableUpperSums(uint16_t filled) {
    bool can[UpperCap + 1] = {true};
    for (int b = 0; b < UpperBoxes; ++b) {
        if (!(filled >> b & 1u)) continue;
        // A fresh array for each box keeps its dice from being added twice. With only box 0 filled
        // the sums are 0 to 5; larger totals stop at 63, the top bit of the mask.
        bool next[UpperCap + 1] = {};
        for (int u = 0; u <= UpperCap; ++u) {
            if (!can[u]) continue;
            for (int k = 0; k <= 5; ++k) next[std::min(u + k * (b + 1), UpperCap)] = true;
        }
        std::memcpy(can, next, sizeof can);
    }
    uint64_t mask = 0;
    for (int u = 0; u <= UpperCap; ++u) {
        if (can[u]) mask |= uint64_t{1} << u;
    }
    return mask;
}

Layout::Layout() {
    for (unsigned upperSet = 0; upperSet < 64; ++upperSet) reach_[upperSet] = ReachableUpperSums(static_cast<uint16_t>(upperSet));
    size_t at = 0;
    for (unsigned f = 0; f <= AllFilled; ++f) {
        first_[f] = static_cast<uint32_t>(at);
        if (f == AllFilled) break;  // a full sheet has nothing to come: no slots
        // Each reachable sum takes one slot per possible number of rolls. The empty sheet needs 1
        // * 1 slot; box 0 alone has 6 sums * 3 roll counts = 18, so it owns slots 1 to 18.
        at += static_cast<size_t>(__builtin_popcountll(reach_[f & 63u])) * static_cast<size_t>(2 * Popcount(f) + 1);
    }
    // The extra entry lets EndSlot read the next set's start even for the full sheet, whose range
    // comes out empty.
    first_[AllFilled + 1] = static_cast<uint32_t>(at);
    total_ = at;
}

const Layout& Layout::Get() {
    static const Layout layout;
    return layout;
}

bool Layout::Reachable(uint16_t filled, int upper, int rollsInHand) const {
    // This range test must come before the shift below, which is undefined for negative counts or
    // counts above 63.
    if (filled >= AllFilled || upper < 0 || upper > UpperCap) return false;
    if (!(reach_[filled & 63u] >> upper & 1u)) return false;
    return rollsInHand >= RollsPerTurn && rollsInHand <= MaxRollsInHand(Popcount(filled));
}

size_t Layout::Slot(uint16_t filled, int upper, int rollsInHand) const {
    // Counts the reachable sums stored before this one. With box 0 filled, upper 4 and 5 rolls in
    // hand, the slot is 4 * 3 + 2 = 14 past the set's first.
    uint64_t below = reach_[filled & 63u] & ((uint64_t{1} << upper) - 1);
    size_t width = static_cast<size_t>(2 * Popcount(filled) + 1);
    return first_[filled] + static_cast<size_t>(__builtin_popcountll(below)) * width +
           static_cast<size_t>(rollsInHand - RollsPerTurn);
}

void SolveTurn(uint16_t filled, int upper, int rollsInHand, const FutureValues& future,
               TurnSolution& out) {
    Solve(filled, upper, rollsInHand, future, out, nullptr);
}

void SolvePositions(uint16_t filled, int upper, const FutureValues& future, TurnSolution& scratch,
                    float* values) {
    // Solving for the most rolls possible yields the smaller starts in the same run. With n boxes
    // filled, values needs room for 2n + 1 floats.
    Solve(filled, upper, MaxRollsInHand(Popcount(filled)), future, scratch, values);
}

float EnterValue(const TurnSolution& s, int box, const int16_t dice[5], int made, int left) {
    const Sets& sets = TheSets();
    int t = ThrowIndex(dice);
    int k = box < UpperBoxes ? sets.counts[KeepCount + t][box] : 0;
    left = std::clamp(left, 0, s.rollsInHand - 1);
    return static_cast<float>(sets.points[made == 1 ? 1 : 0][box][t]) + s.after[box][k][left];
}

float ThrowValue(const TurnSolution& s, const int16_t dice[5], const uint8_t flags[5], int left) {
    int m = KeptIndex(dice, flags);
    if (m < 0 || m >= KeepCount || left < 1) return Never;
    left = std::min(left, s.rollsInHand - 1);
    // The throw itself spends a roll, so the row is the one for left - 1 rolls after it.
    return s.keep[left - 1][m];
}

int AllMoves(const TurnSolution& s, const int16_t dice[5], int made, int left, Move* out) {
    int n = 0;
    for (int i = 0; i < s.openCount; ++i) {
        Move& m = out[n++];
        m = Move{};
        m.enter = true;
        m.box = s.open[i];
        m.value = EnterValue(s, m.box, dice, made, left);
    }
    if (left < 1) return n;
    int16_t seen[32];
    int seenCount = 0;
    for (int mask = 1; mask < 32; ++mask) {
        uint8_t flags[5];
        for (int i = 0; i < 5; ++i) flags[i] = static_cast<uint8_t>(mask >> i & 1);
        int kept = KeptIndex(dice, flags);
        bool again = false;
        // Equal dice leave the same kept set under different flags: with five 4s the 31 masks come
        // down to 5 moves. The first mask found is the one listed.
        for (int j = 0; j < seenCount; ++j) again = again || seen[j] == kept;
        if (again) continue;
        seen[seenCount++] = static_cast<int16_t>(kept);
        Move& m = out[n++];
        m = Move{};
        m.enter = false;
        std::memcpy(m.flags, flags, 5);
        m.value = ThrowValue(s, dice, flags, left);
    }
    return n;
}

Move BestMove(const TurnSolution& s, const int16_t dice[5], int made, int left) {
    Move moves[BoxCount + 32];
    int n = AllMoves(s, dice, made, left, moves);
    int best = 0;
    for (int i = 1; i < n; ++i) {
        // Strictly greater keeps the earlier move on a tie, and AllMoves lists entries by rising
        // box before any throw.
        if (moves[i].value > moves[best].value) best = i;
    }
    return moves[best];
}

}  // namespace game::strategy
