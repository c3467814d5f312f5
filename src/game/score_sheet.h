// Drawing of the game table's score sheet, players panel, rolls counter, name area and results.
#pragma once

namespace game {

void DrawScoreSheet(int seat);
// While on, the playing person's own sheet shows in each open box, in a dark ink (a 0 in
// grey), what entering it would score now. Drawn only: never stored, never counted.
void SetScorePreview(bool on);
bool ScorePreviewOn();
// While on (from a landing to the entry), the playing seat's sheet lights the boxes the
// dice fit; no other sheet is ever lit.
void SetSheetLit(bool on);
bool SheetLit();
void DrawPlayersPanel(int marked);  // -1: no seat marked
void DrawRollsLeft();
void DrawNameArea();
void ShowResults();

}  // namespace game
