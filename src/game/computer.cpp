#include "game/computer.h"

#include <SDL.h>

#include "game/dice.h"
#include "game/game_table.h"
#include "game/table_draw.h"
#include "game/table_state.h"
#include "game/table_timing.h"
#include "persist/seats.h"
#include "platform/trace.h"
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

uint32_t lastPressTime = 0;
uint32_t refusedPresses = 0;
bool hurried = false;
// A press queued and not yet acted on by the table, and the step it was made from.
bool pressPending = false;
uint32_t stepBeforePress = 0;

}  // namespace

void ResetComputerPressTime() {
    lastPressTime = 0;
}

uint32_t ComputerPressesRefused() {
    return refusedPresses;
}

void HurryComputerTurn() {
    if (hurried) return;
    hurried = true;
    platform::TraceLine("hurry %u", unsigned(CurrentPlayer));
}

bool ComputerTurnHurried() {
    return hurried;
}

void EndComputerHurry() {
    hurried = false;
}

bool PressButton(uint16_t id) {
    // A hidden button would act on a phase the turn is not in: never press one.
    bool usable = runtime::IsActiveObjectUsable(id);
    runtime::ReportErrorIf(!usable, "Trying to press not usable button");
    if (!usable) {
        ++refusedPresses;
        return false;
    }
    if (hurried) {
        // Hurried: the button's event, without the pointer and the pressed look, goes to
        // the table at once instead of waiting its turn in the queue.
        runtime::Event select = screen::SelectEvent(runtime::GetActiveObjectRecord(id));
        GameTableHandler(select);
        lastPressTime = runtime::Ticks();
        return true;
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

bool ComputerPressPending() {
    return pressPending;
}

void ComputerPressTaken() {
    pressPending = false;
}

void TakeBackComputerPress() {
    if (!pressPending) return;
    ComputerStep = stepBeforePress;
    pressPending = false;
}

namespace {

// Sets the step that follows and presses; a press that waits in the queue is pending
// until the table acts on it.
void PressFor(uint32_t nextStep, uint16_t id) {
    const uint32_t before = ComputerStep;
    ComputerStep = nextStep;
    if (PressButton(id) && !hurried) {
        pressPending = true;
        stepBeforePress = before;
    }
}

// The next step is set before the press: a hurried press is acted on at once, and what the
// table saves then must be the state that follows it.
bool Step() {
    int seat = CurrentPlayer % persist::SeatCount;
    switch (ComputerStep) {
        case 0:
            if (!runtime::IsActiveObjectUsable(RollButton)) return false;
            PressFor(1, RollButton);
            return true;
        case 1:
            if (!hurried &&
                runtime::Ticks() - lastPressTime <= SpinBeforeLandingMs())
                return false;
            PressFor(2, StopButton);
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
            if (d.combination != 0) {
                PressFor(4, static_cast<uint16_t>(d.combination));
            } else {
                ComputerStep = 4;
            }
            return true;
        }
        case 4:
            PressFor(0, NextButton);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ComputerTurnStep() {
    if (!hurried) return Step();
    // Hurried, the rest of the turn runs now, step after step, until the seat passes.
    const uint16_t seat = CurrentPlayer;
    bool stepped = false;
    for (int guard = 0; guard < 200 && hurried && CurrentPlayer == seat; ++guard) {
        if (!Step()) break;
        stepped = true;
    }
    return stepped;
}

}  // namespace game
