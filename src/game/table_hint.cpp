/*
 * Works out the best move for the dice on the table with one shared TurnCoach, paints it over the
 * table and charges people's own moves with what they lose against it. ShowTableHint records in
 * shown what it painted, and ClearTableHint uses that record to take it off again. The two Count
 * functions read the dice, scores and rolls as they stand, so they must run before the move
 * changes them. DrawCoachReport prints the sums that they and the hints have added to the seats.
 */
#include "game/table_hint.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "game/coach.h"
#include "game/combinations.h"
#include "game/dice.h"
#include "game/game_table.h"
#include "game/table_draw.h"
#include "game/table_state.h"
#include "persist/levels.h"
#include "persist/seats.h"
#include "platform/trace.h"
#include "runtime/forms.h"
#include "runtime/key_focus.h"
#include "screen/buttons.h"
#include "screen/draw.h"
#include "screen/text.h"

namespace game {

namespace {

constexpr screen::PackedColour MarkColour = screen::MakePackedColour(214, 40, 24);
constexpr screen::PackedColour PanelColour = screen::MakePackedColour(255, 248, 226);
constexpr screen::PackedColour PanelBorder = screen::MakePackedColour(150, 104, 40);
constexpr int MarkWidth = 3;    // the bars beside a die to throw again
constexpr int OutlineWidth = 2; // the frame inside the combination to enter
constexpr uint16_t ResultsPanel = 1031;

// What the present hint has painted. An outlined of 0 means that no combination is framed, and
// under is null when there is no readout to put back.
struct Shown {
    bool on = false;
    uint8_t marked[DiceCount] = {};
    uint16_t outlined = 0;
    SDL_Surface* under = nullptr;  // the screen under the readout
    int16_t x = 0, y = 0;
};
Shown shown;
// Built at the first call and shared by the hint and the counting, so each user calls Prepare with
// the current scores before asking for a move or a total.
TurnCoach& Coach() {
    static TurnCoach coach;
    return coach;
}

bool Usable(uint16_t id) {
    return runtime::IsActiveObjectUsable(id);
}

void Fill(int x, int y, int w, int h, screen::PackedColour colour) {
    screen::SetFillColour(colour);
    screen::FillRectangle(SDL_Rect{int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)});
}

// All four bars lie inside r, so redrawing the object itself is enough to remove the frame.
void Frame(const runtime::Rect& r, int width, screen::PackedColour colour) {
    Fill(r.x, r.y, r.width, width, colour);
    Fill(r.x, r.y + r.height - width, r.width, width, colour);
    Fill(r.x, r.y, width, r.height, colour);
    Fill(r.x + r.width - width, r.y, width, r.height, colour);
}

}  // namespace

bool TableHintOffered() {
    // The seat number is checked here, before it is used as an index into Seats.
    if (!GameInProgress || CurrentPlayer >= persist::SeatCount || ViewedPlayer != CurrentPlayer) return false;
    const persist::PlayerRecord& p = persist::Seats[CurrentPlayer];
    if (p.computer || p.seatState != persist::SeatPlaying || p.rollsMade < 1) return false;
    if (Usable(NextButton) || Usable(StopButton)) return false;
    for (int i = 0; i < DiceCount; ++i)
        if (IsDieRolling(int16_t(i))) return false;
    // With no combination open there is nothing to enter, and so nothing to advise.
    bool anyOpen = false;
    for (int i = 0; i < CombinationCount; ++i) anyOpen = anyOpen || Usable(uint16_t(FirstCombination + i));
    return anyOpen && StrategyAvailable();
}

void UpdateHintButton() {
    if (!runtime::GetActiveForm()) return;
    bool offer = TableHintOffered();
    if (offer == Usable(HintButton)) return;
    if (offer) {
        screen::ShowFormButton(HintButton, false, true);
    } else {
        screen::HideFormButton(HintButton);
    }
}

void ShowTableHint() {
    // The old hint goes first, even if no new one follows. Otherwise SaveRegion below would save
    // the old readout as the background, and the pointer to the true background would be
    // overwritten.
    ClearTableHint();
    if (!TableHintOffered()) return;
    const persist::PlayerRecord& p = persist::Seats[CurrentPlayer];
    const int made = p.rollsMade, left = p.rollsLeft;
    // The second argument is the turn's rolls in all: 1 made and 2 left give 3.
    if (!Coach().Prepare(p.scores, made + left)) return;
    int16_t dice[DiceCount];
    for (int i = 0; i < DiceCount; ++i) dice[i] = GetDieValue(int16_t(i));
    const strategy::Move best = Coach().Best(dice, made, left);
    // best.value leaves out the points already held. Adding them makes it comparable with
    // EnterTotal and ThrowTotal, which are used as whole totals.
    const double bestTotal = Coach().Position().points + double(best.value);
    // Counted only from here on, so a request that was turned down above does not add to the
    // seat's hints.
    persist::AddSeatHint(CurrentPlayer);

    // The person's own choice: the highlighted combination, else the dice set to throw.
    bool hasChoice = false;
    double choiceTotal = 0;
    const uint16_t highlighted = runtime::ShownFocus();
    uint8_t flags[DiceCount];
    bool anyFlag = false;
    for (int i = 0; i < DiceCount; ++i) {
        flags[i] = ThrowFlags[i];
        anyFlag = anyFlag || flags[i] != 0;
    }
    // A highlighted open combination goes before the throw flags. In both cases the person's total
    // is worked out only when the choice differs from the best move; when they agree, the readout
    // shows the best total alone.
    if (highlighted >= FirstCombination && highlighted <= LastCombination && Usable(highlighted)) {
        int box = highlighted - FirstCombination;
        if (!best.enter || best.box != box) {
            hasChoice = true;
            choiceTotal = Coach().EnterTotal(box, dice, made, left);
        }
    } else if (anyFlag && left > 0) {
        // If the best move is an entry, same starts false, the loop is skipped and the throw
        // counts as a different choice. Otherwise one differing die is enough.
        bool same = !best.enter;
        for (int i = 0; i < DiceCount && same; ++i) same = (flags[i] != 0) == (best.flags[i] != 0);
        if (!same) {
            hasChoice = true;
            choiceTotal = Coach().ThrowTotal(dice, flags, left);
        }
    }

    // The move as the trace writes it: E and the combination's id, or T and the five flags, so
    // that throwing the first, fourth and fifth dice again gives T10011.
    char move[24];
    if (best.enter) {
        std::snprintf(move, sizeof move, "E%d", FirstCombination + best.box);
    } else {
        std::snprintf(move, sizeof move, "T%d%d%d%d%d", best.flags[0], best.flags[1], best.flags[2],
                      best.flags[3], best.flags[4]);
    }
    platform::TraceLine("hint %d%d%d%d%d %d %d %s %.2f", dice[0], dice[1], dice[2], dice[3], dice[4], made,
                        left, move, bestTotal);

    shown.on = true;
    if (best.enter) {
        shown.outlined = uint16_t(FirstCombination + best.box);
        Frame(TableObjectBounds(shown.outlined), OutlineWidth, MarkColour);
    } else {
        for (int i = 0; i < DiceCount; ++i) {
            if (!best.flags[i]) continue;
            shown.marked[i] = 1;
            runtime::Rect d = TableObjectBounds(uint16_t(FirstDieObject + i));
            // The bars stop 6 pixels short of the die's top and bottom: on a die 32 pixels high
            // they are 20 long.
            Fill(d.x, d.y + 6, MarkWidth, d.height - 12, MarkColour);
            Fill(d.x + d.width - MarkWidth, d.y + 6, MarkWidth, d.height - 12, MarkColour);
        }
    }

    runtime::Rect r = TableObjectBounds(HintReadout);
    SDL_Rect panel = ToSdlRect(r);
    // Saved before the panel is painted, since ClearTableHint puts these pixels back.
    shown.under = screen::SaveRegion(panel);
    shown.x = r.x;
    shown.y = r.y;
    screen::BeginDrawBatch(panel);
    Fill(r.x, r.y, r.width, r.height, PanelBorder);
    Fill(r.x + 1, r.y + 1, r.width - 2, r.height - 2, PanelColour);
    char text[24];
    const int lineHeight = 18;
    auto line = [&](int row, const char* what) {
        SDL_Rect at{int16_t(r.x + 1), int16_t(r.y + 2 + row * lineHeight), uint16_t(r.width - 2),
                    uint16_t(lineHeight)};
        screen::DrawTextInRect(what, at, screen::AlignCentreBoth, 0);
    };
    line(0, "best");
    std::snprintf(text, sizeof text, "%.1f", bestTotal);
    line(1, text);
    if (hasChoice) {
        line(2, "yours");
        std::snprintf(text, sizeof text, "%.1f", choiceTotal);
        line(3, text);
    }
    screen::EndDrawBatch();
}

namespace {

// The best move's value less the move's, in hundredths; false when there is no table.
bool GivenAway(bool enter, int box, const uint8_t flags[DiceCount], uint32_t& hundredths) {
    if (CurrentPlayer >= persist::SeatCount || !StrategyAvailable()) return false;
    const persist::PlayerRecord& p = persist::Seats[CurrentPlayer];
    if (!Coach().Prepare(p.scores, p.rollsMade + p.rollsLeft)) return false;
    int16_t dice[DiceCount];
    for (int i = 0; i < DiceCount; ++i) dice[i] = GetDieValue(int16_t(i));
    const strategy::Move best = Coach().Best(dice, p.rollsMade, p.rollsLeft);
    // An entry ignores the flags and a throw ignores the box, so callers may pass anything valid
    // for the one that does not apply.
    double made = enter ? Coach().EnterTotal(box, dice, p.rollsMade, p.rollsLeft)
                        : Coach().ThrowTotal(dice, flags, p.rollsLeft);
    double cost = Coach().Position().points + double(best.value) - made;
    // Rounded to the nearest hundredth: 1.237 points become 124.2 and then 124. A difference below
    // zero, which rounding in the values can leave, counts as 0, as a negative double has no valid
    // conversion to uint32_t.
    hundredths = cost > 0 ? uint32_t(cost * 100 + 0.5) : 0;
    return true;
}

}  // namespace

// Without a strategy table GivenAway returns false and the seat's count stays as it was. The last
// argument of AddSeatGivenAway tells a throw (false) from an entry (true).
void CountPersonKeep() {
    uint32_t h = 0;
    if (GivenAway(false, 0, ThrowFlags, h)) {
        persist::AddSeatGivenAway(CurrentPlayer, h, false);
        platform::TraceLine("given %u keep %u.%02u", unsigned(CurrentPlayer), h / 100, h % 100);
    }
}

// The range test comes first, so an id that is no combination never reaches the coach as a box
// number.
void CountPersonEntry(uint16_t id) {
    uint32_t h = 0;
    if (id >= FirstCombination && id <= LastCombination &&
        GivenAway(true, id - FirstCombination, ThrowFlags, h)) {
        persist::AddSeatGivenAway(CurrentPlayer, h, true);
        platform::TraceLine("given %u entry %u.%02u", unsigned(CurrentPlayer), h / 100, h % 100);
    }
}

// Finished people are counted before anything is drawn, because the panel grows upwards from the
// results: two people need 4 + 14 * 3 = 46 pixels, ending 2 above the results panel. The row loop
// below must pick seats by the same test, or the rows would not fit the height.
void DrawCoachReport() {
    if (!StrategyAvailable()) return;
    int people = 0;
    for (int s = 0; s < persist::SeatCount; ++s)
        people += persist::Seats[s].seatState == persist::SeatFinished && !persist::Seats[s].computer;
    if (people == 0) return;
    // Above the results panel: a header and one row per person.
    const runtime::Rect results = TableObjectBounds(ResultsPanel);
    const int lineHeight = 14;
    const int height = 4 + lineHeight * (people + 1);
    const int x = 16, w = 208, y = results.y - height - 2;
    SDL_Rect panel{int16_t(x), int16_t(y), uint16_t(w), uint16_t(height)};
    screen::BeginDrawBatch(panel);
    Fill(x, y, w, height, PanelBorder);
    Fill(x + 1, y + 1, w - 2, height - 2, PanelColour);
    auto cell = [&](int row, int from, int width, const char* text, uint16_t align) {
        SDL_Rect at{int16_t(x + from), int16_t(y + 2 + row * lineHeight), uint16_t(width), uint16_t(lineHeight)};
        screen::DrawTextInRect(text, at, align, 0);
    };
    constexpr int NameX = 6, NameW = 60, GivenX = 66, GivenW = 80, HintsX = 150, HintsW = 50;
    cell(0, NameX, NameW, "Coach", 0);
    cell(0, GivenX, GivenW, "given away", screen::AlignRight);
    cell(0, HintsX, HintsW, "hints", screen::AlignRight);
    int row = 1;
    for (int s = 0; s < persist::SeatCount; ++s) {
        const persist::PlayerRecord& p = persist::Seats[s];
        if (p.seatState != persist::SeatFinished || p.computer) continue;
        const uint32_t h = persist::GetSeatGivenAway(s);
        // Eight zeroed bytes with at most seven copied in, so the name is terminated even if the
        // record's seven are all in use.
        char name[8] = {}, given[16], hints[8];
        std::memcpy(name, p.name, 7);
        // The report cuts to tenths without rounding, so 1239 hundredths show as 12.3; the trace
        // line below keeps both decimals.
        std::snprintf(given, sizeof given, "%u.%u", h / 100, (h % 100) / 10);
        std::snprintf(hints, sizeof hints, "%u", persist::GetSeatHints(s));
        cell(row, NameX, NameW, name, 0);
        cell(row, GivenX, GivenW, given, screen::AlignRight);
        cell(row, HintsX, HintsW, hints, screen::AlignRight);
        platform::TraceLine("coach %d %u.%02u %u", s, h / 100, h % 100, unsigned(persist::GetSeatHints(s)));
        ++row;
    }
    screen::EndDrawBatch();
}

// Returns at once when no hint is up, so it can be called before any input. The combination is
// redrawn only if it is still usable, as ShowFormButton would otherwise bring back one that has
// been hidden since. A die that has begun to roll is not redrawn, but its mark is still forgotten.
void ClearTableHint() {
    if (!shown.on) return;
    shown.on = false;
    if (shown.under) {
        screen::RestoreRegion(shown.under, shown.x, shown.y);
        shown.under = nullptr;
    }
    if (shown.outlined && Usable(shown.outlined)) screen::ShowFormButton(shown.outlined, false, true);
    shown.outlined = 0;
    for (int i = 0; i < DiceCount; ++i) {
        if (shown.marked[i] && !IsDieRolling(int16_t(i))) DrawDie(int16_t(i));
        shown.marked[i] = 0;
    }
}

}  // namespace game
