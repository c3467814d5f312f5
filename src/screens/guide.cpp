/*
 * Lays a framed note over part of the table, once for each guide moment, and later puts back the
 * pixels it covered. The saved region in under links the two steps: showing fills it, hiding
 * restores and clears it, and while it is set no second note opens. A moment refused for that
 * reason is not marked as seen, so it can still get its note later.
 */
#include "screens/guide.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "kit/paint.h"
#include "platform/trace.h"
#include "screen/draw.h"
#include "screen/smooth_text.h"

namespace screens {
namespace {

// Over the players' list of the table, the part a first throw needs least.
constexpr SDL_Rect NoteArea = {122, 236, 117, 64};
constexpr int Margin = 5;
constexpr int LineHeight = 12;

SDL_Surface* under = nullptr;

const char* NoteText(persist::GuideMoment moment) {
    switch (moment) {
        case persist::GuideFirstRoll:
            return "Tap dice to keep them and Roll again, or tap a row to score.";
        case persist::GuideFirstKeep:
            return "A kept die steps right; Roll throws the others. Tap it again to throw it.";
        case persist::GuideFirstScore:
            return "Undo takes it back, Next passes the dice. Help: ? or F1.";
    }
    return "";
}

}  // namespace

bool GuideNoteShown() {
    return under != nullptr;
}

void ShowGuideNote(persist::GuideMoment moment) {
    // guideShown holds one bit for each moment already shown.
    if ((persist::Settings.guideShown & moment) != 0 || under != nullptr) return;
    SDL_Surface* target = screen::GetDrawTarget();
    // A width of 0 means the smooth font is not loaded. Leaving before the moment is marked keeps
    // the note for another time.
    if (target == nullptr || screen::SmoothTextWidth("First game", 10, true) == 0) return;
    persist::Settings.guideShown = static_cast<uint8_t>(persist::Settings.guideShown | moment);
    persist::SaveSettings();
    platform::TraceLine("guide %u", unsigned(moment));

    // Must come before the first fill, or the note itself would be saved as the background.
    under = screen::SaveRegion(NoteArea);
    const int x = NoteArea.x, y = NoteArea.y, w = NoteArea.w, h = NoteArea.h;
    kit::paint::Fill(target, x, y, w, h, kit::Colour{255, 248, 226, 255});
    kit::paint::Frame(target, x, y, w, h, kit::Colour{201, 156, 38, 255});
    kit::paint::Frame(target, x + 1, y + 1, w - 2, h - 2, kit::Colour{110, 62, 30, 255});
    screen::DrawSmoothText("First game", int16_t(x + Margin), int16_t(y + 3), 10, true, screen::Ink{22, 92, 52});
    int lineY = y + 3 + LineHeight + 1;
    for (const std::string& line : screen::WrapSmoothText(NoteText(moment), w - 2 * Margin)) {
        // Lines that would touch the lower frame are dropped. The first starts at 252 and the
        // limit is 298, so three fit (252, 264, 276); a fourth would end at 300.
        if (lineY + LineHeight > y + h - 2) break;
        screen::DrawSmoothText(line.c_str(), int16_t(x + Margin), int16_t(lineY));
        lineY += LineHeight;
    }
    screen::UpdateRegion(x, y, w, h);
}

void HideGuideNote() {
    if (under == nullptr) return;
    screen::RestoreRegion(under, NoteArea.x, NoteArea.y);
    under = nullptr;
    screen::UpdateRegion(NoteArea.x, NoteArea.y, NoteArea.w, NoteArea.h);
}

}  // namespace screens
