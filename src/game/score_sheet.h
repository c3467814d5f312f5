// Drawing of the game table's score sheet, players panel, rolls counter, name area and results.
#pragma once

namespace game {

void DrawScoreSheet(int seat);
void DrawPlayersPanel(int marked);  // -1: no seat marked
void DrawRollsLeft();
void DrawNameArea();
void ShowResults();
// A table that opens afresh shows the bare panel: take it again at the next drawing.
void ForgetPanelBackground();

}  // namespace game
