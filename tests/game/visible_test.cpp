// What the player sees of the computer's presses and of the results at a game's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/computer.h"
#include "game/game_table.h"
#include "game/score_sheet.h"
#include "game/table_draw.h"
#include "game/table_fixture.h"
#include "persist/seats.h"
#include "platform/clock.h"
#include "runtime/forms.h"
#include "screen/buttons.h"

namespace table_test {
namespace {

constexpr int W = 240, H = 320;
using Screen = std::vector<uint32_t>;

// The smallest rectangle holding every pixel that differs between two screens, among
// those for which `counted` says yes.
struct Box {
    int left = W, top = H, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

template <typename Counted>
Box Differences(const Screen& a, const Screen& b, Counted counted) {
    Box box;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (a[size_t(y) * W + x] == b[size_t(y) * W + x] || !counted(x, y)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

Box Differences(const Screen& a, const Screen& b) {
    return Differences(a, b, [](int, int) { return true; });
}

class Visible : public Table {
protected:
    static Screen Now() { return Pixels(0, 0, W, H); }
    // The screen as it is at the first wait of what runs while it is installed.
    static void Watch(uint32_t) {
        if (waits++ == 0) during = Now();
    }
    static Screen during;
    static int waits;
};

Screen Visible::during;
int Visible::waits = 0;

// A press of the computer: while it waits, the button shows its pressed look and the
// pointer stands beside it (left of a button with room there, else right of it); after
// it, the screen is as it was, with the button's selection queued for the table.
TEST_F(Visible, ComputerPressShowsThePointerAndThePressedLookThenGivesTheScreenBack) {
    struct Case {
        const char* what;
        uint16_t id;
        bool pointerLeft;
    };
    const Case cases[] = {
        {"Roll, room on its left", game::RollButton, true},
        {"Ones, at the left edge", 1010, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewGame({{"Robo", true}});
        runtime::Form* form = runtime::GetActiveForm();
        ASSERT_NE(form, nullptr);
        if (!Shown(c.id)) screen::ShowFormButton(c.id, false, true);  // as after a roll
        ASSERT_TRUE(Shown(c.id));
        const runtime::Rect b = game::TableObjectBounds(c.id);
        auto inButton = [&](int x, int y) {
            return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
        };

        const Screen before = Now();
        waits = 0;
        platform::SetWaitObserver(Watch);
        bool pressed = game::PressButton(c.id);
        platform::SetWaitObserver(nullptr);
        const Screen after = Now();
        ASSERT_TRUE(pressed);
        ASSERT_GE(waits, 1) << "the press did not wait";

        Box look = Differences(before, during, inButton);
        EXPECT_FALSE(look.Empty()) << "no pressed look";
        Box pointer = Differences(before, during, [&](int x, int y) { return !inButton(x, y); });
        ASSERT_FALSE(pointer.Empty()) << "no pointer";
        if (c.pointerLeft) {
            EXPECT_LT(pointer.right, b.x);
        } else {
            EXPECT_GE(pointer.left, b.x + b.width);
        }
        EXPECT_LE(pointer.top, b.y + b.height);  // beside the button, not above or below
        EXPECT_GE(pointer.bottom, b.y);

        Box left = Differences(before, after);
        EXPECT_TRUE(left.Empty()) << "left changed: " << left.left << "," << left.top << " to "
                                  << left.right << "," << left.bottom;
        bool selected = false;
        RunUntil([] { return false; }, 4, [&](const runtime::Event& e) {
            selected = selected || e.data.control.controlId == c.id;
        });
        EXPECT_TRUE(selected) << "the press selected nothing";
    }
}

// The results at a game's end: one row for each seat that finished, best total first,
// each row's name left-aligned and its total right-aligned in their boxes; a seat still
// playing or out of the game has no row.
TEST_F(Visible, ResultsListTheFinishedSeatsBestFirst) {
    struct Seat {
        const char* name;
        int combination;  // the one score entered, by index
        int16_t score;
        int32_t state;
    };
    // Ends a game of these seats and shows the results; the screen then.
    auto results = [&](const std::vector<Seat>& seats) {
        NewGame({{"A", true}, {"B", true}, {"C", true}, {"D", true}});
        for (size_t s = 0; s < 4; ++s) {
            persist::PlayerRecord& p = persist::Seats[s];
            p.seatState = persist::SeatNotInGame;
            if (s >= seats.size()) continue;
            std::snprintf(p.name, sizeof p.name, "%s", seats[s].name);
            p.scores[seats[s].combination] = seats[s].score;
            p.seatState = seats[s].state;
        }
        game::ShowResults();
        return Now();
    };
    constexpr int32_t Done = persist::SeatFinished;
    const Screen empty = results({});
    // Each seat alone: the first row holds its name and total.
    const Seat ann = {"Ann", 6, 12, Done};  // a pair of sixes
    const Seat bob = {"Abigail", 14, 150, Done};
    const Seat cy = {"Al", 11, 45, Done};
    const Screen annAlone = results({ann});
    const Screen bobAlone = results({bob});
    const Screen cyAlone = results({cy});
    Box row = Differences(empty, annAlone);
    ASSERT_FALSE(row.Empty()) << "a finished seat shows no row";

    // Names of different lengths start at one left edge, totals of different lengths
    // end at one right edge.
    Box bobRow = Differences(empty, bobAlone);
    Box cyRow = Differences(empty, cyAlone);
    EXPECT_EQ(bobRow.left, row.left);
    EXPECT_EQ(cyRow.left, row.left);
    EXPECT_EQ(bobRow.right, row.right);
    EXPECT_EQ(cyRow.right, row.right);

    // Three seats in the order Ann, Abigail, Al, and one still playing: the rows come best
    // first, each as the seat's own row one row height further down.
    Seat playing = {"Dan", 14, 150, persist::SeatPlaying};
    const Screen all = results({ann, bob, cy, playing});
    const Screen two = results({bob, cy});
    Box second = Differences(bobAlone, two);
    ASSERT_FALSE(second.Empty());
    const int rowHeight = second.top - bobRow.top;
    ASSERT_GT(rowHeight, 0);
    // A row's ink: which of its pixels differ from the results with no rows (the panel
    // behind the rows need not be the same on every row).
    auto inkOf = [&](const Screen& screen, int index) {
        std::vector<bool> ink;
        for (int y = row.top - 2; y <= row.bottom + 2; ++y) {
            for (int x = 0; x < W; ++x) {
                size_t at = size_t(y + index * rowHeight) * W + x;
                ink.push_back(screen[at] != empty[at]);
            }
        }
        return ink;
    };
    const std::vector<bool> none = inkOf(empty, 0);
    EXPECT_TRUE(inkOf(all, 0) == inkOf(bobAlone, 0)) << "first row is not Abigail's 150";
    EXPECT_TRUE(inkOf(all, 1) == inkOf(cyAlone, 0)) << "second row is not Al's 45";
    EXPECT_TRUE(inkOf(all, 2) == inkOf(annAlone, 0)) << "third row is not Ann's 12";
    EXPECT_TRUE(inkOf(all, 3) == none) << "the seat still playing has a row";
}

}  // namespace
}  // namespace table_test
