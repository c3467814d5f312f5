// The score preview: after a landing the playing person's sheet shows, in each open box,
// what entering it would score now (a dark ink, a 0 in grey), the boxes the dice fit lit;
// it goes when the dice roll or a score is entered. No other sheet is ever lit.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/combinations.h"
#include "game/dice.h"
#include "game/game_table.h"
#include "game/score_sheet.h"
#include "game/table_fixture.h"
#include "game/table_state.h"
#include "persist/seats.h"
#include "runtime/forms.h"
#include "screen/bitmaps.h"
#include "screen/text.h"

namespace table_test {
namespace {

using namespace game;

constexpr uint16_t FirstScoreCell = 1060;
constexpr uint16_t HighlightCell = 2213;
constexpr uint16_t BlankCell = 2214;
constexpr int NoNumber = -1;
constexpr uint16_t FirstSeatTotalCell = 1090;

runtime::Rect Cell(int i) {
    return runtime::GetObjectBoundsById(runtime::GetActiveForm(),
                                        static_cast<uint16_t>(FirstScoreCell + i));
}

class Preview : public Table {
protected:
    // What each of the fifteen cells shows now.
    std::vector<std::vector<uint32_t>> Cells() {
        std::vector<std::vector<uint32_t>> cells;
        for (int i = 0; i < CombinationCount; ++i) {
            runtime::Rect r = Cell(i);
            cells.push_back(Pixels(r.x, r.y, r.width, r.height));
        }
        return cells;
    }
    // The look of a cell drawn afresh: highlighted or blank, with or without a number in
    // the preview's ink (grey for a 0).
    std::vector<uint32_t> Look(int i, bool highlighted, int number) {
        runtime::Rect r = Cell(i);
        screen::DrawBitmapById(highlighted ? HighlightCell : BlankCell, r.x, r.y);
        const uint16_t cell = static_cast<uint16_t>(FirstScoreCell + i);
        if (number > 0) screen::DrawInkedNumberInObject(number, cell, 2, 22, 58, 150);
        if (number == 0) screen::DrawInkedNumberInObject(0, cell, 2, 150, 150, 150);
        return Pixels(r.x, r.y, r.width, r.height);
    }
    // Each open cell. Lit: highlighted when the dice fit, and with `numbers` its score
    // in every open box. Not lit: blank.
    void ExpectSheet(bool lit, bool numbers, const char* where) {
        const persist::PlayerRecord& p = persist::Seats[CurrentPlayer];
        std::vector<std::vector<uint32_t>> shown = Cells();
        for (int i = 0; i < CombinationCount; ++i) {
            if (p.scores[i] != -1) continue;
            const int16_t id = static_cast<int16_t>(FirstCombination + i);
            const bool fits = lit && CombinationAvailable(id);
            const int number = lit && numbers ? CombinationScore(id, p.rollsMade) : NoNumber;
            EXPECT_EQ(shown[i], Look(i, fits, number))
                << where << ": combination " << id << " should show "
                << (number == NoNumber ? std::string("no number") : std::to_string(number))
                << (fits ? ", lit" : ", not lit");
        }
    }
    void ExpectSheet(bool lit, const char* where) {
        ExpectSheet(lit, lit, where);
    }
    void Land(std::array<uint8_t, 5> faces) {
        Press(RollButton);
        Press(StopButton);
        for (int i = 0; i < DiceCount; ++i) SetDieValue(static_cast<int16_t>(i), faces[i]);
        DrawScoreSheet(CurrentPlayer);
    }
};

struct Case {
    std::array<uint8_t, 5> faces;
    int rolls;  // Roll and Stop this many times in the turn
};

class PreviewCases : public Preview, public ::testing::WithParamInterface<Case> {};

TEST_P(PreviewCases, EveryHighlightedCellShowsCombinationScore) {
    const Case& c = GetParam();
    NewGame({{"Ann", false}});
    for (int r = 0; r < c.rolls; ++r) Land(c.faces);
    ExpectSheet(true, "landed");
    // The numbers are drawn only: nothing is stored.
    for (int16_t score : persist::Seats[0].scores) EXPECT_EQ(score, -1);
}

INSTANTIATE_TEST_SUITE_P(Dice, PreviewCases,
                         ::testing::Values(Case{{1, 1, 1, 1, 1}, 1}, Case{{1, 1, 1, 1, 1}, 2},
                                           Case{{6, 6, 6, 6, 6}, 3}, Case{{2, 2, 3, 3, 3}, 1},
                                           Case{{1, 2, 3, 4, 5}, 1}, Case{{2, 3, 4, 5, 6}, 2},
                                           Case{{6, 6, 6, 6, 2}, 1}, Case{{5, 1, 5, 2, 2}, 2},
                                           Case{{4, 4, 6, 1, 3}, 3}, Case{{3, 6, 2, 6, 5}, 1}),
                         // "dice11111_rolls2": ctest -R can pick one.
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = "dice";
                             for (uint8_t d : info.param.faces) name += std::to_string(d);
                             return name + "_rolls" + std::to_string(info.param.rolls);
                         });

TEST_F(Preview, GoesWhenTheDiceRollOrAScoreIsEnteredAndComesBackWithUndo) {
    NewGame({{"Ann", false}});
    Land({3, 3, 3, 5, 5});
    ExpectSheet(true, "landed");
    Press(RollButton);
    ExpectSheet(false, "rolling again");
    Press(StopButton);
    for (int i = 0; i < DiceCount; ++i) SetDieValue(static_cast<int16_t>(i), uint8_t(i + 2));
    DrawScoreSheet(CurrentPlayer);
    ExpectSheet(true, "landed again");
    // The players' list gives the new total at once, before Next.
    const runtime::Rect total =
        runtime::GetObjectBoundsById(runtime::GetActiveForm(), FirstSeatTotalCell);
    const std::vector<uint32_t> before = Pixels(total.x, total.y, total.width, total.height);
    Press(Chance);
    EXPECT_NE(Pixels(total.x, total.y, total.width, total.height), before);
    ExpectSheet(false, "Chance entered");
    Press(UndoButton);
    ExpectSheet(true, "undone");
    Press(Chance);
    Press(NextButton);
    ExpectSheet(false, "next turn");
}

TEST_F(Preview, OtherSeatsAndComputerTurnsShowNone) {
    NewGame({{"Ann", false}, {"Cpu", true}});
    Land({2, 2, 2, 2, 2});
    ExpectSheet(true, "Ann landed");
    // The computer's sheet, seen from Ann's turn, is not lit and shows no numbers of hers.
    Press(NextSheetButton);
    ASSERT_EQ(ViewedPlayer, 1);
    {
        // It has not rolled in this game: blank cells, no numbers.
        std::vector<std::vector<uint32_t>> shown = Cells();
        for (int i = 0; i < CombinationCount; ++i) {
            EXPECT_EQ(shown[i], Look(i, false, NoNumber)) << FirstCombination + i;
        }
    }
    Press(PreviousSheetButton);
    Press(Sixes);
    Press(NextButton);
    ASSERT_EQ(CurrentPlayer, 1);
    // The computer plays until its dice have landed: its sheet lit, no numbers on it.
    ASSERT_TRUE(RunUntil([] { return persist::Seats[1].rollsMade >= 1 && SheetLit(); }, 20000));
    ExpectSheet(true, false, "computer landed");
    // Ann's turn again: the computer's sheet, which has rolled, shows nothing lit.
    ASSERT_TRUE(RunUntil([] { return CurrentPlayer == 0; }, 60000));
    Land({2, 2, 2, 2, 2});
    Press(NextSheetButton);
    ASSERT_EQ(ViewedPlayer, 1);
    ASSERT_GE(persist::Seats[1].rollsMade, 1);
    std::vector<std::vector<uint32_t>> shown = Cells();
    for (int i = 0; i < CombinationCount; ++i) {
        if (persist::Seats[1].scores[i] != -1) continue;
        EXPECT_EQ(shown[i], Look(i, false, NoNumber)) << "the computer's " << FirstCombination + i;
    }
}

// Another person's sheet that has rolled is not lit and never shows the playing person's
// numbers: Ann has played her turn, Bob's dice have landed, Ann's sheet is seen.
TEST_F(Preview, AnotherPersonsSheetThatHasRolledShowsNoNumbers) {
    NewGame({{"Ann", false}, {"Bob", false}});
    Land({2, 2, 2, 2, 2});
    Press(Sixes);
    Press(NextButton);
    ASSERT_EQ(CurrentPlayer, 1);
    Land({4, 4, 4, 1, 1});
    ExpectSheet(true, "Bob landed");
    Press(PreviousSheetButton);
    ASSERT_EQ(ViewedPlayer, 0);
    const persist::PlayerRecord& ann = persist::Seats[0];
    ASSERT_GE(ann.rollsMade, 1) << "the sheet seen must be one that has rolled";
    std::vector<std::vector<uint32_t>> shown = Cells();
    int fitting = 0;
    for (int i = 0; i < CombinationCount; ++i) {
        if (ann.scores[i] != -1) continue;
        const int16_t id = static_cast<int16_t>(FirstCombination + i);
        fitting += CombinationAvailable(id);
        EXPECT_EQ(shown[i], Look(i, false, NoNumber)) << "combination " << id;
    }
    EXPECT_GT(fitting, 0) << "open boxes that Bob's dice fit, where light and numbers could show";
}

}  // namespace
}  // namespace table_test
