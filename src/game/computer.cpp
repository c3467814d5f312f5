#include "game/computer.h"

#include <SDL.h>

#include "game/dice.h"
#include "game/game_table.h"
#include "game/table_draw.h"
#include "game/table_state.h"
#include "game/table_timing.h"
#include "persist/seats.h"
#include "runtime/event_queue.h"
#include "runtime/forms.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/controls.h"
#include "screen/draw.h"

namespace game {

namespace {

constexpr uint16_t PointerLeft = 2124;
constexpr uint16_t PointerRight = 2125;
constexpr uint32_t SpinBeforeStopMs = 2000;

uint32_t lastPressTime = 0;
uint32_t refusedPresses = 0;

}  // namespace

void ResetComputerPressTime() {
    lastPressTime = 0;
}

uint32_t ComputerPressesRefused() {
    return refusedPresses;
}

bool PressButton(uint16_t id) {
    // A hidden button would act on a phase the turn is not in: never press one.
    bool usable = runtime::IsActiveObjectUsable(id);
    runtime::ReportErrorIf(!usable, "Trying to press not usable button");
    if (!usable) {
        ++refusedPresses;
        return false;
    }

    runtime::Rect b = TableObjectBounds(id);
    int16_t bw = 0, bh = 0;
    screen::GetBitmapSize(PointerLeft, &bw, &bh);
    uint16_t pointer = PointerLeft;
    int16_t px = static_cast<int16_t>(b.x - bw);
    if (!(b.x - bw > 0)) {
        pointer = PointerRight;
        px = static_cast<int16_t>(b.x + b.width);
    }
    int16_t py = static_cast<int16_t>(b.y + b.height / 2 - bh / 2 + 8);

    SDL_Rect under{px, py, static_cast<Uint16>(bw > 0 ? bw : 0),
                   static_cast<Uint16>(bh > 0 ? bh : 0)};
    SDL_Surface* saved = screen::SaveRegion(under);
    runtime::ReportErrorIf(!saved, "WinSaveBits Error");
    screen::DrawBitmapById(pointer, px, py);

    screen::ShowFormButton(id, true, true);
    runtime::Delay(static_cast<uint32_t>(2 * (1000 / 3) / GameSpeedDivisor()));
    screen::ShowFormButton(id, false, true);
    screen::SelectControl(runtime::GetActiveObjectRecord(id));

    if (saved) screen::RestoreRegion(saved, px, py);
    lastPressTime = runtime::Ticks();
    return true;
}

bool ComputerTurnStep() {
    int seat = CurrentPlayer % persist::SeatCount;
    switch (ComputerStep) {
        case 0:
            if (!runtime::IsActiveObjectUsable(RollButton)) return false;
            PressButton(RollButton);
            ComputerStep = 1;
            return true;
        case 1:
            if (runtime::Ticks() - lastPressTime <= SpinBeforeStopMs / GameSpeedDivisor())
                return false;
            PressButton(StopButton);
            ComputerStep = 2;
            return true;
        case 2: {
            ComputerDecisionData d = ComputerDecision(seat, persist::Seats[seat].rollsLeft);
            if (d.throwAgain) {
                for (int i = 0; i < DiceCount; ++i) {
                    SlideDie(static_cast<uint16_t>(FirstDieObject + i), d.flags[i]);
                }
                ComputerStep = 0;
                return true;
            }
            runtime::ReportErrorIf(d.combination == 0, "No Combination Available?!");
            if (d.combination != 0) PressButton(static_cast<uint16_t>(d.combination));
            ComputerStep = 4;
            return true;
        }
        case 4:
            PressButton(NextButton);
            ComputerStep = 0;
            return true;
        default:
            return false;
    }
}

}  // namespace game
