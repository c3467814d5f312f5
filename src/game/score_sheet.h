// Drawing of the game table's score sheet, players panel, rolls counter, name area and results.
#pragma once

namespace game {

void DrawScoreSheet(int seat);
// While on, the playing seat's own sheet shows in its highlighted cells, in a lighter ink,
// what entering each would score now. Drawn only: never stored, never counted.
void SetScorePreview(bool on);
bool ScorePreviewOn();
void DrawPlayersPanel(int marked);  // -1: no seat marked
void DrawRollsLeft();
void DrawNameArea();
void ShowResults();

}  // namespace game
