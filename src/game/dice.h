// The five animated dice of the game table: values, spinning, drawing and the landing.
#pragma once

#include <cstdint>

namespace game {

constexpr int DiceCount = 5;
constexpr int DieFrameCount = 32;
constexpr uint16_t FirstDieObject = 1001;
constexpr uint16_t LastDieObject = 1005;
constexpr uint16_t FirstDieBitmap = 4001;
constexpr uint16_t LastDieBitmap = 4032;
constexpr uint32_t DieFrameDelay = 1000 / 30;
constexpr uint16_t RollSoundNumber = 89;
constexpr uint16_t DieClickFile = 88;
constexpr int DieClickBytes = 1024;
constexpr int RollSoundBufferBytes = 100000;

// Frame (from the first frame of the strip) that shows face 1..6 upright.
extern const int16_t DieFaceFrames[6];

void LoadDice(uint16_t firstObjectId, uint16_t lastObjectId, uint16_t firstBitmapId,
              uint16_t lastBitmapId, const int16_t faceFrames[6], uint32_t frameDelay);
void SetFrameDelay(uint32_t ms);
uint32_t GetFrameDelay();

uint8_t GetDieValue(int16_t position);
void SetDieValue(int16_t position, uint8_t face);  // stops the die without drawing
bool IsDieRolling(int16_t position);
int16_t GetDieFrame(int16_t position);
void StartRolling(int16_t firstPosition, int16_t lastPosition);

void SpinDice();
void AdvanceDie(int16_t position, bool force);
void StopRolling();  // blocks until every spinning die has landed
// The same landing (the same faces drawn by chance in the same order) at once: no
// turning, no rolling sound.
void StopRollingAtOnce();

void DrawDieFrame(uint16_t objectId, int16_t frame);
void EraseDieAt(uint16_t objectId);
void DrawDie(int16_t position);
void EraseDie(int16_t position);
void DrawAllDice();
// A form that opens afresh has no die drawn on it yet.
void ForgetDiceBackgrounds();

uint32_t StepDelay(int16_t stepsLeft);
int16_t FramesToTarget(int16_t current, int16_t target, bool forward);

// Writes data file 89 so that its clicks follow the landing of a die with this many steps.
void MakeRollSound(int16_t steps);
void PlayRollSound();

}  // namespace game
