// The four seats of the game and their accessors; stored with the saved game.
#pragma once

#include <cstdint>

namespace persist {

constexpr int SeatCount = 4;
constexpr int CombinationCount = 15;
constexpr int DiceCount = 5;

enum SeatState : int32_t {
    SeatPlaying = 0,
    SeatNotInGame = 1,
    SeatFinished = 2,
};

// One seat, in memory with the fields of its 56-byte stored layout.
struct PlayerRecord {
    char name[8];  // up to 7 characters and the terminating zero
    uint8_t computer;
    uint8_t reserved0[3];
    int32_t seatState;
    int16_t scores[CombinationCount];  // index = CombinationId - 1010; -1 = open
    int16_t rollsMade;                 // rolls made in the current turn
    int16_t rollsLeft;
    uint8_t dice[DiceCount];  // the seat's last dice values, 1..6
    uint8_t reserved1;
};

extern PlayerRecord Seats[SeatCount];

// Resets all four seats to the content of a first run.
void ResetSeats();
// The same content into other records.
void DefaultSeatRecords(PlayerRecord seats[SeatCount]);

const char* GetSeatName(int seat);
void SetSeatName(int seat, const char* name);  // copies up to the terminating zero, at most 7 kept
bool GetSeatComputer(int seat);
void SetSeatComputer(int seat, bool computer);
int32_t GetSeatState(int seat);
void SetSeatState(int seat, int32_t state);
int16_t GetSeatScore(int seat, int combinationIndex);
void SetSeatScore(int seat, int combinationIndex, int16_t score);
int16_t GetSeatRollsMade(int seat);
void SetSeatRollsMade(int seat, int16_t rolls);
int16_t GetSeatRollsLeft(int seat);
void SetSeatRollsLeft(int seat, int16_t rolls);
uint8_t GetSeatDie(int seat, int die);
void SetSeatDie(int seat, int die, uint8_t value);

}  // namespace persist
