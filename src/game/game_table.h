// Form 1000, the game table: the turns of the seats, their buttons and dice.
#pragma once

#include <cstdint>

#include "runtime/event.h"

namespace game {

// The player setup passes this same number, written out as 1000, to GotoForm after StartNewGame,
// so both places must change together.
constexpr uint16_t GameTableForm = 1000;
constexpr uint16_t RollButton = 1006;
constexpr uint16_t StopButton = 1007;
constexpr uint16_t NextButton = 1008;
constexpr uint16_t UndoButton = 1009;
constexpr uint16_t NextSheetButton = 1025;
constexpr uint16_t PreviousSheetButton = 1026;
constexpr uint16_t MenuButton = 1027;
constexpr uint16_t CombinationArea = 1028;
constexpr uint16_t SheetArea = 1029;
// On a screen 320 pixels high this leaves 16 rows below; the score sheet's NameArea, rows 305 to
// 316, lies within them.
constexpr int16_t BottomStripY = 304;
constexpr int16_t ThrowColumnX = 127;
constexpr int16_t KeepColumnX = 141;

bool GameTableHandler(runtime::Event& event);

void SlideDie(uint16_t id, uint8_t throwFlag);
void SetDiceUsable(int seat, bool rolling);
void ShowCombinationButtons(int seat, bool hideAll);
void EnterSheetView();
void LeaveSheetView();
void StepViewForward();
void StepViewBack();
void PassTurn();

}  // namespace game
