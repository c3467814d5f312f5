#include "game/simulation.h"

#include "game/combinations.h"
#include "game/computer.h"
#include "platform/random.h"
#include "persist/seats.h"

namespace game {

namespace {

constexpr int16_t RollsPerTurn = 3;

struct Seat {
    int16_t scores[15];
    int16_t rollsLeft = 0;
    int filled = 0;
    uint32_t faces[6] = {};
};

// One turn of the computer on the table: Roll, Stop, then its decision, until it enters.
void PlayTurn(Seat& seat, SimulatedGame& game, ComputerLevel level, uint64_t salt) {
    int16_t dice[5] = {1, 1, 1, 1, 1};
    uint8_t flags[5] = {1, 1, 1, 1, 1};  // the first throw of a turn is of all five
    int16_t rollsMade = 0;
    uint16_t open = OpenRowsOf(seat.scores);  // fixed until the turn enters its combination
    for (;;) {
        for (int i = 0; i < 5; ++i) {
            if (!flags[i]) continue;
            dice[i] = ThrowDie(platform::Random());
            ++game.faces[dice[i] - 1];
            ++seat.faces[dice[i] - 1];
        }
        ++rollsMade;
        --seat.rollsLeft;
        ThrowFacts scratch;
        const ThrowFacts& facts = FactsOfThrow(dice, scratch);
        ComputerDecisionData d;
        if (level == ComputerLevel::Classic) {
            d = ComputerDecisionOn(open, facts, seat.rollsLeft);
        } else {
            static TurnCoach coach;
            d = LevelDecisionOn(level, coach, seat.scores, dice, rollsMade, seat.rollsLeft, salt);
        }
        if (d.throwAgain) {
            for (int i = 0; i < 5; ++i) flags[i] = d.flags[i];
            continue;
        }
        if (d.combination == 0) return;  // nothing open: the game never asks for this turn
        seat.scores[d.combination - FirstCombination] = ScoreOn(facts, d.combination, rollsMade);
        ++seat.filled;
        return;
    }
}

}  // namespace

void PlayComputerGame(int seats, SimulatedGame& out, const ComputerLevel* levels) {
    if (seats < 1) seats = 1;
    if (seats > persist::SeatCount) seats = persist::SeatCount;
    out = SimulatedGame{};
    out.seats = seats;
    // The setup gives every one of the four seats resting dice before the game starts.
    for (int i = 0; i < persist::SeatCount * persist::DiceCount; ++i) platform::Random();

    Seat table[persist::SeatCount];
    for (Seat& s : table) {
        for (int16_t& v : s.scores) v = -1;
    }
    table[0].rollsLeft = RollsPerTurn;
    // Seats take turns in order; each has fifteen, one combination a turn.
    for (int round = 0; round < CombinationCount; ++round) {
        for (int s = 0; s < seats; ++s) {
            if (round > 0 || s > 0) table[s].rollsLeft = static_cast<int16_t>(table[s].rollsLeft + RollsPerTurn);
            PlayTurn(table[s], out, levels ? levels[s] : ComputerLevel::Classic, static_cast<uint64_t>(s));
        }
    }
    for (int s = 0; s < seats; ++s) {
        SimulatedSheet& sheet = out.sheets[s];
        for (int i = 0; i < CombinationCount; ++i) sheet.scores[i] = table[s].scores[i];
        sheet.total = PlayerTotalOf(sheet.scores);
        sheet.bonus = UpperTotalsOf(sheet.scores).bonus != 0;
        for (int f = 0; f < 6; ++f) sheet.faces[f] = table[s].faces[f];
    }
}

}  // namespace game
