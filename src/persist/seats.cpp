/*
 * Keeps the live seat records in one shared array and checks each index before touching it. A read
 * with a bad index gives a harmless fallback and a write is dropped, so callers get no error.
 * Values are stored as given; only the indexes are checked. A reset runs the same filling code
 * that serves records outside the array.
 */
#include "persist/seats.h"

#include <cstring>

#include "platform/random.h"

namespace persist {

PlayerRecord Seats[SeatCount];

namespace {

bool ValidSeat(int seat) {
    return seat >= 0 && seat < SeatCount;
}
bool ValidCombination(int index) {
    return index >= 0 && index < CombinationCount;
}
bool ValidDie(int die) {
    return die >= 0 && die < DiceCount;
}

PlayerRecord placeholder;  // what a bad index reads, so that callers never see garbage

}  // namespace

void DefaultSeatRecords(PlayerRecord seats[SeatCount]) {
    for (int i = 0; i < SeatCount; ++i) {
        PlayerRecord& seat = seats[i];
        std::memset(&seat, 0, sizeof seat);
        seat.seatState = i < 2 ? SeatPlaying : SeatNotInGame;
        // The zero left by memset would count as a score already made; -1 marks the combination
        // open.
        for (int16_t& score : seat.scores) score = -1;
        seat.rollsMade = 0;
        seat.rollsLeft = 3;
        // The remainder 0..5 becomes a face 1..6: 17 gives 5, then 6. Each call draws 20 random
        // numbers, five per seat.
        for (uint8_t& die : seat.dice) die = uint8_t(platform::Random() % 6 + 1);
    }
}

void ResetSeats() {
    DefaultSeatRecords(Seats);
}

const char* GetSeatName(int seat) {
    // The pointer leads into the live record, so a later SetSeatName changes the text behind it.
    return ValidSeat(seat) ? Seats[seat].name : placeholder.name;
}

// Names longer than the field are cut to 7 characters rather than run over the record.
void SetSeatName(int seat, const char* name) {
    if (!ValidSeat(seat)) return;
    char* field = Seats[seat].name;
    // Clearing first removes the tail of a longer old name and supplies the terminating zero; a
    // null name leaves the field empty.
    std::memset(field, 0, sizeof Seats[seat].name);
    if (name == nullptr) return;
    // The copy stops after index 6, so byte 7 stays zero: "abcdefghij" is kept as "abcdefg".
    for (size_t i = 0; i + 1 < sizeof Seats[seat].name && name[i] != '\0'; ++i) field[i] = name[i];
}

bool GetSeatComputer(int seat) {
    return ValidSeat(seat) && Seats[seat].computer != 0;
}

void SetSeatComputer(int seat, bool computer) {
    if (ValidSeat(seat)) Seats[seat].computer = computer ? 1 : 0;
}

int32_t GetSeatState(int seat) {
    return ValidSeat(seat) ? Seats[seat].seatState : SeatNotInGame;
}

void SetSeatState(int seat, int32_t state) {
    if (ValidSeat(seat)) Seats[seat].seatState = state;
}

int16_t GetSeatScore(int seat, int combinationIndex) {
    // A bad index reads the same as an open combination.
    if (!ValidSeat(seat) || !ValidCombination(combinationIndex)) return -1;
    return Seats[seat].scores[combinationIndex];
}

void SetSeatScore(int seat, int combinationIndex, int16_t score) {
    if (ValidSeat(seat) && ValidCombination(combinationIndex))
        Seats[seat].scores[combinationIndex] = score;
}

int16_t GetSeatRollsMade(int seat) {
    return ValidSeat(seat) ? Seats[seat].rollsMade : 0;
}

void SetSeatRollsMade(int seat, int16_t rolls) {
    if (ValidSeat(seat)) Seats[seat].rollsMade = rolls;
}

int16_t GetSeatRollsLeft(int seat) {
    return ValidSeat(seat) ? Seats[seat].rollsLeft : 0;
}

void SetSeatRollsLeft(int seat, int16_t rolls) {
    if (ValidSeat(seat)) Seats[seat].rollsLeft = rolls;
}

uint8_t GetSeatDie(int seat, int die) {
    // The fallback is 1, not 0, so the result still is a die face.
    return ValidSeat(seat) && ValidDie(die) ? Seats[seat].dice[die] : 1;
}

void SetSeatDie(int seat, int die, uint8_t value) {
    if (ValidSeat(seat) && ValidDie(die)) Seats[seat].dice[die] = value;
}

}  // namespace persist
