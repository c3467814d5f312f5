// The turn flow of the game table: phases, dice selection, undo, carry-over, computer turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "game/combinations.h"
#include "game/computer.h"
#include "game/dice.h"
#include "game/game_table.h"
#include "game/score_sheet.h"
#include "game/table_fixture.h"
#include "game/table_state.h"
#include "persist/seats.h"
#include "runtime/event_queue.h"
#include "runtime/forms.h"
#include "screen/draw.h"

namespace table_test {
namespace {

using namespace game;

struct Phase {
    bool roll, stop, next, undo;
};

class TurnFlow : public Table {
protected:
    void ExpectPhase(Phase p, const char* where) {
        EXPECT_EQ(Shown(RollButton), p.roll) << where;
        EXPECT_EQ(Shown(StopButton), p.stop) << where;
        EXPECT_EQ(Shown(NextButton), p.next) << where;
        EXPECT_EQ(Shown(UndoButton), p.undo) << where;
    }
    // Open combinations shown exactly when a roll was made and nothing is entered yet.
    void ExpectCombinations(bool open, const char* where) {
        const persist::PlayerRecord& p = persist::Seats[CurrentPlayer];
        for (int i = 0; i < CombinationCount; ++i) {
            bool expected = open && p.scores[i] == -1;
            EXPECT_EQ(Shown(static_cast<uint16_t>(FirstCombination + i)), expected)
                << where << ", combination " << FirstCombination + i;
        }
    }
    void ExpectDiceTappable(bool tappable, const char* where) {
        for (int i = 0; i < DiceCount; ++i) {
            EXPECT_EQ(Shown(static_cast<uint16_t>(FirstDieObject + i)), tappable)
                << where << " die " << i;
        }
    }
    int Spinning() {
        int n = 0;
        for (int i = 0; i < DiceCount; ++i) n += IsDieRolling(static_cast<int16_t>(i));
        return n;
    }
    int16_t DieX(int i) {
        return runtime::GetObjectBoundsById(runtime::GetActiveForm(),
                                            static_cast<uint16_t>(FirstDieObject + i))
            .x;
    }
    persist::PlayerRecord& Seat(int i) { return persist::Seats[i]; }
};

TEST_F(TurnFlow, PhasesOfOneTurn) {
    NewGame({{"Ann", false}, {"Bob", false}});
    ExpectPhase({true, false, false, false}, "turn start");
    ExpectCombinations(false, "turn start");
    ExpectDiceTappable(false, "turn start");
    for (int i = 0; i < DiceCount; ++i) EXPECT_EQ(DieX(i), ThrowColumnX);

    Press(RollButton);
    ExpectPhase({false, true, false, false}, "spinning");
    ExpectCombinations(false, "spinning");
    ExpectDiceTappable(false, "spinning");
    EXPECT_EQ(Spinning(), 5);  // the first throw is always of all five

    Press(StopButton);
    ExpectPhase({true, false, false, false}, "between rolls");
    ExpectCombinations(true, "between rolls");
    ExpectDiceTappable(true, "between rolls");
    EXPECT_EQ(Spinning(), 0);
    EXPECT_EQ(Seat(0).rollsMade, 1);
    EXPECT_EQ(Seat(0).rollsLeft, 2);
    for (int i = 0; i < DiceCount; ++i) {
        EXPECT_EQ(Seat(0).dice[i], GetDieValue(static_cast<int16_t>(i)));
        // Landed upright on the frame of the new face.
        EXPECT_EQ(GetDieFrame(static_cast<int16_t>(i)),
                  DieFaceFrames[GetDieValue(static_cast<int16_t>(i)) - 1]);
    }

    // Keep two dice; only the others spin.
    TapDie(0);
    TapDie(3);
    EXPECT_EQ(DieX(0), KeepColumnX);
    EXPECT_EQ(DieX(3), KeepColumnX);
    EXPECT_EQ((std::array<uint8_t, 5>{ThrowFlags[0], ThrowFlags[1], ThrowFlags[2], ThrowFlags[3],
                                      ThrowFlags[4]}),
              (std::array<uint8_t, 5>{0, 1, 1, 0, 1}));
    uint8_t kept0 = GetDieValue(0), kept3 = GetDieValue(3);
    Press(RollButton);
    EXPECT_FALSE(IsDieRolling(0));
    EXPECT_FALSE(IsDieRolling(3));
    EXPECT_EQ(Spinning(), 3);
    Press(StopButton);
    EXPECT_EQ(GetDieValue(0), kept0);
    EXPECT_EQ(GetDieValue(3), kept3);

    Press(RollButton);
    Press(StopButton);
    ExpectPhase({false, false, false, false}, "no rolls left");
    ExpectCombinations(true, "no rolls left");
    ExpectDiceTappable(true, "no rolls left");

    Press(Chance);
    ExpectPhase({false, false, true, true}, "combination entered");
    ExpectCombinations(false, "combination entered");
    EXPECT_EQ(Seat(0).scores[Chance - FirstCombination], PlayerTotal(0));

    Press(NextButton);
    EXPECT_EQ(CurrentPlayer, 1);
    ExpectPhase({true, false, false, false}, "next seat's turn start");
    ExpectCombinations(false, "next seat's turn start");
    for (int i = 0; i < DiceCount; ++i) EXPECT_EQ(DieX(i), ThrowColumnX);
}

TEST_F(TurnFlow, UndoAfterGeneralReopensIt) {
    NewGame({{"Ann", false}});
    Press(RollButton);
    Press(StopButton);
    SetDice({4, 4, 4, 4, 4});
    Press(General);
    EXPECT_EQ(Seat(0).scores[General - FirstCombination], 150);
    ExpectPhase({false, false, true, true}, "General entered");

    Press(UndoButton);
    EXPECT_EQ(Seat(0).scores[General - FirstCombination], -1);
    ExpectPhase({true, false, false, false}, "after undo");
    ExpectCombinations(true, "after undo");

    Press(RollButton);
    Press(StopButton);
    SetDice({4, 4, 4, 4, 4});
    Press(General);
    EXPECT_EQ(Seat(0).scores[General - FirstCombination], 80);  // by face after the first roll

    // Undo with no rolls left brings back no Roll.
    Press(UndoButton);
    Press(RollButton);
    Press(StopButton);
    ExpectPhase({false, false, false, false}, "last roll used");
    Press(Ones);
    Press(UndoButton);
    ExpectPhase({false, false, false, false}, "undo with no rolls left");
    ExpectCombinations(true, "undo with no rolls left");
}

TEST_F(TurnFlow, UnusedRollsCarryOver) {
    NewGame({{"Ann", false}, {"Bob", false}});
    Press(RollButton);
    Press(StopButton);
    Press(Chance);
    Press(NextButton);
    EXPECT_EQ(Seat(0).rollsLeft, 2);
    EXPECT_EQ(Seat(1).rollsLeft, 3);  // the second seat's first turn has exactly three
    EXPECT_EQ(Seat(1).rollsMade, 0);
    for (int r = 0; r < 3; ++r) {
        Press(RollButton);
        Press(StopButton);
    }
    EXPECT_FALSE(Shown(RollButton));
    Press(Pair);
    Press(NextButton);
    EXPECT_EQ(CurrentPlayer, 0);
    EXPECT_EQ(Seat(0).rollsLeft, 5);
    EXPECT_EQ(Seat(1).rollsLeft, 0);
}

TEST_F(TurnFlow, LeavingMidRollKeepsThePhaseAndTheSpin) {
    NewGame({{"Ann", false}, {"Bob", false}});
    Press(RollButton);
    Press(StopButton);
    TapDie(1);
    Press(RollButton);
    ASSERT_EQ(Spinning(), 4);
    CloseTable();
    Reenter();
    ExpectPhase({false, true, false, false}, "back at the table");
    ExpectCombinations(false, "back at the table");
    ExpectDiceTappable(false, "back at the table");
    EXPECT_FALSE(IsDieRolling(1));
    EXPECT_EQ(Spinning(), 4);
    EXPECT_EQ(DieX(1), KeepColumnX);
    EXPECT_FALSE(Shown(NextSheetButton));
    Press(StopButton);
    ExpectPhase({true, false, false, false}, "landed after coming back");
    EXPECT_EQ(Seat(0).rollsMade, 2);
}

TEST_F(TurnFlow, SheetViewOfAnotherSeatAndBack) {
    NewGame({{"Ann", false}, {"Bob", false}, {"Cy", false}});
    Press(RollButton);
    Press(StopButton);
    std::vector<uint32_t> column = Pixels(185, 0, 55, 221);
    Press(NextSheetButton);
    EXPECT_EQ(ViewedPlayer, 1);
    EXPECT_NE(Pixels(185, 0, 55, 221), column);
    ExpectPhase({false, false, false, false}, "viewing seat 1");
    ExpectCombinations(false, "viewing seat 1");
    Press(PreviousSheetButton);
    EXPECT_EQ(ViewedPlayer, 0);
    ExpectPhase({true, false, false, false}, "back on own sheet");
    EXPECT_EQ(Pixels(185, 0, 55, 221), column);  // Roll is drawn again, not only usable
    ExpectCombinations(true, "back on own sheet");

    // Leaving while another sheet is up still keeps the turn's own buttons.
    Press(NextSheetButton);
    Press(NextSheetButton);
    EXPECT_EQ(ViewedPlayer, 2);
    CloseTable();
    EXPECT_EQ(SavedControls.roll, 1);
    EXPECT_EQ(std::count(SavedControls.combinations, SavedControls.combinations + 15, 1), 15);
    Reenter();
    ExpectPhase({true, false, false, false}, "reentered after viewing");
    ExpectCombinations(true, "reentered after viewing");

    // A tap on the sheet while another seat is shown walks forward to the current one.
    Press(NextSheetButton);
    runtime::Event e{};
    e.kind = runtime::EvPenDown;
    e.x = 50;
    e.y = 100;
    EXPECT_TRUE(GameTableHandler(e));
    EXPECT_EQ(ViewedPlayer, 0);
    ExpectPhase({true, false, false, false}, "after the tap");
}

TEST_F(TurnFlow, ComputerIgnoresTapsAboveTheStrip) {
    NewGame({{"Robo", true}, {"Ann", false}});
    runtime::Event e{};
    e.kind = runtime::EvPenDown;
    e.x = 200;
    e.y = 20;
    EXPECT_TRUE(GameTableHandler(e));
    e.kind = runtime::EvControlEnter;
    e.data.control.controlId = FirstDieObject;
    EXPECT_FALSE(GameTableHandler(e));
    e.kind = runtime::EvControlSelect;
    e.data.control.controlId = NextSheetButton;
    EXPECT_FALSE(GameTableHandler(e));

    // The Menu button in the bottom strip still leaves the table.
    runtime::Rect menu = runtime::GetObjectBoundsById(runtime::GetActiveForm(), MenuButton);
    e = runtime::Event{};
    e.kind = runtime::EvPenDown;
    e.x = static_cast<int16_t>(menu.x + menu.width / 2);
    e.y = static_cast<int16_t>(menu.y + menu.height / 2);
    ASSERT_GE(e.y, BottomStripY);
    EXPECT_TRUE(GameTableHandler(e));
    runtime::Event next{};
    runtime::GetEvent(next);
    EXPECT_EQ(next.kind, runtime::EvFormExit);
    runtime::GetEvent(next);
    EXPECT_EQ(next.kind, runtime::EvGotoForm);
    EXPECT_EQ(next.data.form.formId, 1400);
}

TEST_F(TurnFlow, ComputerSeatsPlayAWholeGame) {
    NewGame({{"Robo", true}, {"Mech", true}, {"Tin", true}}, 8);
    int rolls = 0, stops = 0, entries = 0, refusedBefore = 0;
    (void)refusedBefore;
    auto check = [&](const runtime::Event& e) {
        uint16_t id = e.data.control.controlId;
        ASSERT_TRUE(Shown(id)) << "pressed hidden button " << id;
        if (id == RollButton) {
            ++rolls;
            ASSERT_GT(std::count(ThrowFlags, ThrowFlags + 5, 1), 0) << "threw no dice";
            if (persist::Seats[CurrentPlayer].rollsMade == 0) {
                ASSERT_EQ(std::count(ThrowFlags, ThrowFlags + 5, 1), 5);
            }
        }
        if (id == StopButton) ++stops;
        if (id >= FirstCombination && id <= LastCombination) {
            ++entries;
            ASSERT_EQ(persist::Seats[CurrentPlayer].scores[id - FirstCombination], -1);
        }
    };
    auto allDoneButLastNext = [&] {
        for (int s = 0; s < 3; ++s) {
            for (int16_t v : persist::Seats[s].scores) {
                if (v == -1) return false;
            }
        }
        return ComputerStep == 4;
    };
    ASSERT_TRUE(RunUntil(allDoneButLastNext, 2000000, check));
    EXPECT_EQ(entries, 45);
    EXPECT_EQ(rolls, stops);
    EXPECT_GE(rolls, 45);
    for (int s = 0; s < 3; ++s) {
        EXPECT_LE(persist::Seats[s].rollsLeft, 45);
        EXPECT_GE(persist::Seats[s].rollsLeft, 0);
    }
    EXPECT_EQ(ComputerPressesRefused(), 0u);
}

TEST_F(TurnFlow, ComputerRefusesToPressAHiddenButton) {
    NewGame({{"Robo", true}});
    uint32_t refusedBefore = ComputerPressesRefused();
    ASSERT_FALSE(Shown(NextButton));
    EXPECT_FALSE(PressButton(NextButton));
    EXPECT_EQ(ComputerPressesRefused(), refusedBefore + 1);
    Drain();  // nothing was queued: the turn is still at its start
    EXPECT_EQ(CurrentPlayer, 0);
    ExpectPhase({true, false, false, false}, "after the refused press");
}

TEST_F(TurnFlow, PanelTotalsAreRedrawnOnACleanPanel) {
    NewGame({{"Ann", false}, {"Bob", false}});
    runtime::Rect panel = runtime::GetObjectBoundsById(runtime::GetActiveForm(), 1030);
    for (int16_t chance : {27, 111, 5, 88}) {
        Seat(1).scores[Chance - FirstCombination] = chance;
        DrawPlayersPanel(0);
        std::vector<uint32_t> redrawn = Pixels(panel.x, panel.y, panel.width, panel.height);
        Reenter();  // drawn once, straight onto the bare panel
        EXPECT_EQ(Pixels(panel.x, panel.y, panel.width, panel.height), redrawn) << chance;
    }
}

TEST_F(TurnFlow, DiceNeverPutBackABackgroundOfAnEarlierVisit) {
    NewGame({{"Ann", false}});
    Press(RollButton);
    Press(StopButton);
    // Something else under die 0 while its background is taken on this visit.
    runtime::Rect die = runtime::GetObjectBoundsById(runtime::GetActiveForm(), FirstDieObject);
    EraseDie(0);
    screen::SetFillColour(screen::MakePackedColour(255, 0, 0));
    screen::FillRectangle(
        SDL_Rect{die.x, die.y, static_cast<Uint16>(die.width), static_cast<Uint16>(die.height)});
    DrawDie(0);
    TapDie(0);  // kept: it slides to the other column on the way back in too

    std::vector<uint32_t> bare;
    beforeEnter = [&] { bare = Pixels(ThrowColumnX, die.y, 58, die.height); };
    Reenter();
    beforeEnter = nullptr;
    for (int i = 0; i < DiceCount; ++i) EraseDie(static_cast<int16_t>(i));
    EXPECT_EQ(Pixels(ThrowColumnX, die.y, 58, die.height), bare);
}

// A select queued before an earlier one is acted on (Space pressing Roll and Return the
// highlighted box, both handled in one fetch) finds the box hidden by the throw: nothing
// is entered while the dice roll, and after the landing the seat enters one box.
TEST_F(TurnFlow, ASelectLeftFromBeforeTheThrowEntersNothing) {
    NewGame({{"Ann", false}, {"Bob", false}});
    Press(RollButton);
    Press(StopButton);
    const uint16_t box = FirstCombination;
    ASSERT_TRUE(Shown(box));
    runtime::QueueControlSelect(runtime::GetActiveObjectRecord(RollButton));
    runtime::QueueControlSelect(runtime::GetActiveObjectRecord(box));
    Drain();
    EXPECT_GT(Spinning(), 0);
    for (int16_t v : Seat(0).scores) EXPECT_EQ(v, -1) << "entered while the dice roll";
    Press(StopButton);
    ExpectCombinations(true, "landed");
    Press(static_cast<uint16_t>(box + 1));
    ExpectCombinations(false, "entered");
    EXPECT_EQ(std::count_if(std::begin(Seat(0).scores), std::end(Seat(0).scores),
                            [](int16_t v) { return v != -1; }),
              1);
}

// The table closes (the program asked to stop) while a press of the computer still waits
// in the queue: whichever press it was, the table comes back on the step it was made from
// and the computer plays the turn to its end.
TEST_F(TurnFlow, ClosedBeforeTheComputersPressIsTakenTheTurnGoesOn) {
    struct Pending {
        const char* press;
        uint32_t stepAfter;  // the step the press leads to
        bool scored;         // the seat's box is entered by then
    };
    const Pending cases[] = {
        {"Roll", 1, false}, {"Stop", 2, false}, {"a box", 4, false}, {"Next", 0, true}};
    const uint32_t refusedBefore = ComputerPressesRefused();
    for (const Pending& c : cases) {
        NewGame({{"Robo", true}, {"Ann", false}}, 8);
        auto pending = [&] {
            bool entered = false;
            for (int16_t v : Seat(0).scores) entered = entered || v != -1;
            return ComputerPressPending() && ComputerStep == c.stepAfter && entered == c.scored;
        };
        ASSERT_TRUE(RunUntil(pending, 100000)) << c.press;
        CloseTable();
        runtime::DiscardQueuedEvents();  // the program ends: the press is never taken
        Reenter();
        ASSERT_TRUE(RunUntil([] { return CurrentPlayer == 1; }, 100000))
            << "the computer never went on after " << c.press;
        EXPECT_EQ(std::count_if(std::begin(Seat(0).scores), std::end(Seat(0).scores),
                                [](int16_t v) { return v != -1; }),
                  1)
            << c.press;
    }
    EXPECT_EQ(ComputerPressesRefused(), refusedBefore);
}

}  // namespace
}  // namespace table_test
