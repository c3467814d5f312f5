// Drawing of the game table's score sheet, players panel, rolls counter, name area and results.
#pragma once

namespace game {

void DrawScoreSheet(int seat);
void DrawPlayersPanel(int marked);  // -1: no seat marked
void DrawRollsLeft();
void DrawNameArea();
void ShowResults();

}  // namespace game
