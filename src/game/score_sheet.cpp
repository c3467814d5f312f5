/*
 * Paints the score sheet, the players panel, the rolls left, the name area and the final results
 * from the seat records, without changing those records. Two flags shared by the functions here,
 * lit and preview, decide what DrawScoreSheet adds to the open boxes. Setting a flag draws nothing
 * by itself; the sheet has to be drawn again for the change to show.
 */
#include "game/score_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/combinations.h"
#include "game/table_draw.h"
#include "game/table_state.h"
#include "persist/seats.h"
#include "runtime/forms.h"
#include "screen/bitmaps.h"
#include "screen/draw.h"
#include "screen/smooth_text.h"
#include "screen/text.h"

namespace game {

namespace {

constexpr uint16_t AlignLeft = 1;
constexpr uint16_t AlignCentred = 2;
constexpr uint16_t AlignRightEdge = 4;

// Cells are numbered in step with the combinations: the box of combination i is 1060 + i. The
// name, total, marker and computer mark cells follow the same pattern by seat.
constexpr uint16_t FirstScoreCell = 1060;
constexpr uint16_t UpperSumCell = 1080;
constexpr uint16_t BalanceCell = 1081;
constexpr uint16_t BonusCell = 1082;
constexpr uint16_t TotalCell = 1051;
constexpr uint16_t RollsLeftCell = 1035;
constexpr uint16_t PlayersPanel = 1030;
constexpr uint16_t ResultsCell = 1031;
constexpr uint16_t FirstNameCell = 1085;
constexpr uint16_t FirstSeatTotalCell = 1090;
constexpr uint16_t FirstMarkerCell = 1095;
constexpr uint16_t FirstComputerMarkCell = 1040;

constexpr uint16_t HighlightCell = 2213;
constexpr uint16_t BlankCell = 2214;
constexpr uint16_t RollsLeftBackground = 2219;
constexpr uint16_t MarkerOff = 2126;
constexpr uint16_t MarkerOn = 2127;
constexpr uint16_t ComputerMark = 2020;
constexpr uint16_t ResultsPanel = 2025;

constexpr SDL_Rect NameArea = {24, 305, 78, 12};

// Takes effect only while litOn is also set, because DrawScoreSheet returns before the preview
// otherwise.
bool previewOn = false;
bool litOn = false;
// A dark blue that reads on the gold of a lit box and on a blank one, unlike an entered
// score's black; a 0 that would cross the box out in grey.
constexpr uint8_t PreviewInk[3] = {22, 58, 150};
constexpr uint8_t ZeroInk[3] = {150, 150, 150};

// Guards each use of a seat number that comes from a caller or from CurrentPlayer and ViewedPlayer
// before it indexes persist::Seats.
bool ValidSeat(int seat) {
    return seat >= 0 && seat < persist::SeatCount;
}

// The stored name may fill all its bytes: always hand the text routines a terminated copy.
struct SeatName {
    // One byte longer than the stored name. The copy never reaches that last byte, so the zero
    // from memset ends the text; an invalid seat gives an empty name.
    char text[sizeof(persist::PlayerRecord::name) + 1];
    explicit SeatName(int seat) {
        std::memset(text, 0, sizeof text);
        if (ValidSeat(seat)) std::memcpy(text, persist::Seats[seat].name, sizeof text - 1);
    }
};

// The blank goes first so that the digits of an earlier number do not show through.
void NumberOnBlank(int32_t number, uint16_t cell) {
    DrawBitmapAtObject(BlankCell, cell);
    screen::DrawNumberInObject(number, cell, AlignCentred);
}

}  // namespace

// Works in layers: blank boxes, entered scores, totals, and last the gold and the preview, which
// touch only open boxes.
void DrawScoreSheet(int seat) {
    if (!ValidSeat(seat)) return;
    const persist::PlayerRecord& p = persist::Seats[seat];
    for (int i = 0; i < CombinationCount; ++i) DrawBitmapAtObject(BlankCell, FirstScoreCell + i);
    for (int i = 0; i < CombinationCount; ++i) {
        uint16_t cell = static_cast<uint16_t>(FirstScoreCell + i);
        // -1 marks an open box, as StartNewGame sets it; 0 is an entered score and is drawn as a
        // number.
        if (p.scores[i] == -1) {
            screen::DrawTextInObject("", cell, AlignLeft, 0);
        } else {
            screen::DrawNumberInObject(p.scores[i], cell, AlignCentred);
        }
    }
    UpperTotalsData upper = UpperTotals(seat);
    NumberOnBlank(upper.balance, BalanceCell);
    NumberOnBlank(upper.bonus, BonusCell);
    // This cell shows the sum with the bonus already in it: a sum of 70 and a bonus of 50 would
    // read 120.
    NumberOnBlank(upper.sum + upper.bonus, UpperSumCell);
    NumberOnBlank(PlayerTotal(seat), TotalCell);

    // Only the playing seat's sheet lights up, from its landing to its entry: the boxes the
    // dice fit in gold. The person's own sheet also shows what each open box would score
    // now, in a dark ink, a 0 in grey.
    if (p.rollsMade < 1 || !litOn || seat != CurrentPlayer) return;
    // A computer's seat gets the gold boxes but no preview numbers.
    const bool preview = previewOn && !p.computer;
    for (int i = 0; i < CombinationCount; ++i) {
        const int16_t id = static_cast<int16_t>(FirstCombination + i);
        if (p.scores[i] != -1) continue;
        const uint16_t cell = uint16_t(FirstScoreCell + i);
        // The gold has to be drawn before the number, or it would cover it.
        if (CombinationAvailable(id)) DrawBitmapAtObject(HighlightCell, cell);
        if (!preview) continue;
        // The score is worked out for boxes without gold too, so an open box the dice do not fit
        // shows what entering it would give.
        const int16_t score = CombinationScore(id, p.rollsMade);
        if (score > 0) {
            screen::DrawInkedNumberInObject(score, cell, AlignCentred, PreviewInk[0],
                                            PreviewInk[1], PreviewInk[2]);
        } else {
            screen::DrawInkedNumberInObject(0, cell, AlignCentred, ZeroInk[0], ZeroInk[1],
                                            ZeroInk[2]);
        }
    }
}

void SetSheetLit(bool on) {
    litOn = on;
}

bool SheetLit() {
    return litOn;
}

void SetScorePreview(bool on) {
    previewOn = on;
}

bool ScorePreviewOn() {
    return previewOn;
}

// A seat number out of range, such as -1, leaves all the markers off.
void DrawPlayersPanel(int marked) {
    BeginBatchOver({PlayersPanel});
    // Every marker is put out first, so the caller need not know which seat was marked before.
    for (int s = 0; s < persist::SeatCount; ++s) DrawBitmapAtObject(MarkerOff, FirstMarkerCell + s);
    if (ValidSeat(marked)) DrawBitmapAtObject(MarkerOn, FirstMarkerCell + marked);
    for (int s = 0; s < persist::SeatCount; ++s) {
        const persist::PlayerRecord& p = persist::Seats[s];
        if (p.seatState != persist::SeatPlaying && p.seatState != persist::SeatFinished) continue;
        // The list in the smooth font of the other lists; the bitmap font while none is
        // loaded.
        const runtime::Rect name = TableObjectBounds(uint16_t(FirstNameCell + s));
        const runtime::Rect total = TableObjectBounds(uint16_t(FirstSeatTotalCell + s));
        // Room for any 32-bit number: ten digits, a sign and the closing zero.
        char digits[12];
        std::snprintf(digits, sizeof digits, "%d", int(PlayerTotal(s)));
        // A width of 0 stands for no smooth font loaded, since the digits are never empty; it
        // picks the bitmap font below.
        const int totalWidth = screen::SmoothTextWidth(digits);
        if (totalWidth > 0) {
            screen::DrawSmoothTextFitting(SeatName(s).text, name.x, name.y, name.width - 2);
            // Aligned right by hand: a cell at x 100, 30 wide, with digits 18 wide starts them at
            // 112.
            screen::DrawSmoothText(digits, int16_t(total.x + total.width - totalWidth), total.y);
        } else {
            screen::DrawTextInObject(SeatName(s).text, FirstNameCell + s, AlignLeft, 0);
            screen::DrawNumberInObject(PlayerTotal(s), FirstSeatTotalCell + s, AlignRightEdge);
        }
        if (p.computer) DrawBitmapAtObject(ComputerMark, FirstComputerMarkCell + s);
    }
    screen::EndDrawBatch();
}

void DrawRollsLeft() {
    BeginBatchOver({RollsLeftCell});
    DrawBitmapAtObject(RollsLeftBackground, RollsLeftCell);
    if (ValidSeat(CurrentPlayer)) {
        screen::DrawNumberInObject(persist::Seats[CurrentPlayer].rollsLeft, RollsLeftCell,
                                   AlignRightEdge);
    }
    screen::EndDrawBatch();
}

void DrawNameArea() {
    screen::SetFillColour(screen::MakePackedColour(172, 196, 255));
    screen::FillRectangle(NameArea);
    screen::UpdateRegion(NameArea.x, NameArea.y, NameArea.w, NameArea.h);
    // The name follows the sheet being viewed and falls back to the playing seat when ViewedPlayer
    // is no valid seat.
    int seat = ValidSeat(ViewedPlayer) ? ViewedPlayer : CurrentPlayer;
    screen::DrawTextInRect(SeatName(seat).text, NameArea, AlignCentred, 0);
}

// Lists the finished seats from the highest total down. The order of equal totals is not fixed,
// because qsort does not keep equal entries in place.
void ShowResults() {
    DrawBitmapAtObject(ResultsPanel, ResultsCell);
    // The total leads each entry so that the sort compares it.
    struct Entry {
        int16_t total;
        int16_t seat;
    };
    Entry entries[persist::SeatCount];
    for (int s = 0; s < persist::SeatCount; ++s) {
        bool finished = persist::Seats[s].seatState == persist::SeatFinished;
        // Seats that have not finished get -1, which the loop below uses to leave them out.
        entries[s] = {finished ? PlayerTotal(s) : int16_t(-1), static_cast<int16_t>(s)};
    }
    std::qsort(entries, persist::SeatCount, sizeof(Entry), CompareDescending);

    SDL_Rect nameBox = {58, 210, 57, 13};
    SDL_Rect totalBox = {116, 210, 43, 13};
    for (const Entry& e : entries) {
        if (e.total == -1) continue;
        screen::DrawTextInRect(SeatName(e.seat).text, nameBox, AlignLeft, 0);
        char number[16];
        std::snprintf(number, sizeof number, "%d", e.total);
        screen::DrawTextInRect(number, totalBox, AlignRightEdge, 0);
        // Moved only after a seat is drawn, so skipped seats leave no gap. Rows start at 210, 224,
        // 238 and so on, one pixel more than the box height of 13.
        nameBox.y = static_cast<Sint16>(nameBox.y + 14);
        totalBox.y = static_cast<Sint16>(totalBox.y + 14);
    }
}

}  // namespace game
