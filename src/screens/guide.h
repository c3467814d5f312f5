// The first-game guide: a short note at the first throw, the first kept die and the first
// score of a new player, each shown once. The note lies over the players' list; the
// next tap or key takes it away and then acts as it would have.
#pragma once

#include "persist/settings.h"

namespace screens {

// Shows the note of that moment unless the player has seen it (then marks it seen and
// saves the settings).
void ShowGuideNote(persist::GuideMoment moment);
// Puts back what lay under the note, if one is shown.
void HideGuideNote();
bool GuideNoteShown();

}  // namespace screens
