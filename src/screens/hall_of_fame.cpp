/*
 * Keeps the best totals in falling order and runs the form that lists them. The functions share
 * the record persist::HallOfFame: adding inserts into it, and finding marks searches it for the
 * totals and names of the finished seats. On entering the form the handler draws the backdrop,
 * looks up those rows, then draws the marks and the list over it. Marks are found again at each
 * entry instead of being remembered from the insertion, so they depend on the seats still holding
 * the last game.
 */
#include "screens/hall_of_fame.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "game/combinations.h"
#include "persist/levels.h"
#include "persist/prefs.h"
#include "persist/seats.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "screen/alerts.h"
#include "screen/bitmaps.h"
#include "screen/smooth_text.h"

namespace screens {

namespace {

constexpr uint16_t ListArea = 1301;
constexpr uint16_t BackButton = 1302;
constexpr uint16_t EraseButton = 1303;
constexpr uint16_t StatisticsButton = 1304;
constexpr uint16_t StatisticsForm = 1900;
constexpr uint16_t EraseAlert = 1200;
constexpr uint16_t BackdropBitmap = 2050;
constexpr uint16_t MarkBitmap = 2049;
constexpr uint16_t ComputerBitmap = 2020;
constexpr uint16_t HintsBitmap = 2246;  // a person's game played with hints
// The columns of a row. A name of seven of the widest letters ends before the computer
// mark, the mark (10 pixels) before the total, and the date (year first) inside the row.
constexpr int16_t NameX = 43;
constexpr int16_t ComputerMarkX = 100;
constexpr int16_t TotalX = 112;
constexpr int16_t DateX = 142;

// Tells entries stamped with one common time from older ones, which decides the order among equal
// totals in AddToHallOfFameAt.
bool SameMoment(const platform::SYSTEMTIME& a, const platform::SYSTEMTIME& b) {
    platform::FILETIME fa{}, fb{};
    platform::SystemTimeToFileTime(a, fa);
    platform::SystemTimeToFileTime(b, fb);
    return platform::CompareFileTime(fa, fb) == 0;
}

// Also wipes the rows drawn before, so it has to run before DrawHallOfFame.
void DrawBackdrop() {
    runtime::Rect area = runtime::GetObjectBoundsById(runtime::GetActiveForm(), ListArea);
    screen::DrawBitmapById(BackdropBitmap, area.x, area.y);
}

}  // namespace

int AddToHallOfFame(int seat, uint16_t total) {
    platform::SYSTEMTIME now{};
    platform::GetLocalTime(now);
    return AddToHallOfFameAt(seat, total, now);
}

int AddToHallOfFameAt(int seat, uint16_t total, const platform::SYSTEMTIME& now) {
    persist::HallOfFameRecord& fame = persist::HallOfFame;
    // A stored count above the capacity is cut down, so the loops below stay inside the array.
    int count =
        fame.count <= persist::HallOfFameCapacity ? fame.count : persist::HallOfFameCapacity;
    // Among equal totals the newest entry goes first.
    int i = 0;
    while (i < count) {
        const persist::HallOfFameEntry& entry = fame.entries[i];
        // With 250, 200, 150 in the list, a later 200 stops at row 1, above the old 200. If both
        // carry the same time the search goes on to row 2, so seats entered with one time keep the
        // order in which they were offered.
        if (total > entry.total || (total == entry.total && !SameMoment(entry.time, now))) break;
        ++i;
    }
    // The list is full and each entry ranks ahead of this one.
    if (i >= persist::HallOfFameCapacity) return 0;
    if (count < persist::HallOfFameCapacity) ++count;
    // Moves from the end upwards so that no entry is overwritten before it is copied. In a full
    // list the last entry drops out.
    for (int j = count - 1; j > i; --j) fame.entries[j] = fame.entries[j - 1];
    fame.count = uint16_t(count);

    persist::HallOfFameEntry& entry = fame.entries[i];
    // The slot still holds the entry that was just moved down; clearing it leaves nothing of that
    // one behind.
    std::memset(&entry, 0, sizeof entry);
    // A name of seven bytes gets no terminating zero from this call, so the readers below limit
    // themselves to the field's size.
    std::strncpy(entry.name, persist::GetSeatName(seat), 7);
    entry.computer = persist::GetSeatComputer(seat) ? 1 : 0;
    entry.total = total;
    entry.time = now;
    if (!entry.computer && persist::GetSeatHints(seat) > 0) persist::MarkHallOfFameHints(entry);
    return 1;
}

// A row belongs to a seat when both total and name agree. Each seat adds at most one mark, so
// marks needs room for SeatCount rows.
int FindHallOfFameMarks(int marks[4]) {
    const persist::HallOfFameRecord& fame = persist::HallOfFame;
    int markCount = 0;
    for (int s = 0; s < persist::SeatCount; ++s) {
        if (persist::GetSeatState(s) != persist::SeatFinished) continue;
        int16_t total = game::PlayerTotal(s);
        for (int r = 0; r < fame.count && r < persist::HallOfFameCapacity; ++r) {
            const persist::HallOfFameEntry& entry = fame.entries[r];
            // Entries store totals unsigned, so the seat's signed total is converted before
            // comparing.
            if (entry.total == uint16_t(total) &&
                std::strncmp(entry.name, persist::GetSeatName(s), sizeof entry.name) == 0) {
                marks[markCount++] = r;
                break;
            }
        }
    }
    return markCount;
}

void DrawHallOfFame(const int* marks, int markCount) {
    // Marks go first so that the row's text lies over them. Rows are 26 pixels apart: row 2 has
    // its mark at 168 and its text at 171.
    for (int m = 0; m < markCount; ++m)
        screen::DrawBitmapById(MarkBitmap, 40, int16_t(116 + 26 * marks[m]));
    const persist::HallOfFameRecord& fame = persist::HallOfFame;
    for (int r = 0; r < fame.count && r < persist::HallOfFameCapacity; ++r) {
        const persist::HallOfFameEntry& entry = fame.entries[r];
        int16_t y = int16_t(120 + 26 * r);
        char text[32];
        std::memcpy(text, entry.name, sizeof entry.name);
        // The stored name may fill its whole field, so the copy gets its own terminating zero.
        text[sizeof entry.name] = '\0';
        // The name has 55 pixels (100 - 2 - 43) and is drawn smaller if it needs more.
        screen::DrawSmoothTextFitting(text, NameX, int16_t(y - 1), ComputerMarkX - 2 - NameX);
        if (entry.computer != 0) {
            screen::DrawBitmapById(ComputerBitmap, ComputerMarkX, int16_t(y + 1));
        } else if (persist::HallOfFameHadHints(entry)) {
            screen::DrawBitmapById(HintsBitmap, ComputerMarkX, int16_t(y));
        }
        std::snprintf(text, sizeof text, "%d", int(entry.total));
        screen::DrawSmoothText(text, TotalX, int16_t(y - 1));
        // Year first: read the same way whatever the reader's habit.
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(entry.time.wYear) % 10000,
                      int(entry.time.wMonth) % 100, int(entry.time.wDay) % 100);
        screen::DrawSmoothText(text, DateX, int16_t(y - 1));
    }
}

bool HallOfFameHandler(runtime::Event& event) {
    if (event.kind == runtime::EvFormEnter) {
        DrawBackdrop();
        int marks[4];
        int markCount = FindHallOfFameMarks(marks);
        DrawHallOfFame(marks, markCount);
        // The sound plays only if a finished seat has a row in the list.
        if (markCount > 0) audio::PlaySound(HallOfFameSound);
        return true;
    }
    if (event.kind != runtime::EvControlSelect) return false;
    switch (event.data.control.controlId) {
        case BackButton:
            runtime::GotoForm(1400);
            return false;
        case StatisticsButton:
            runtime::GotoForm(StatisticsForm);
            return false;
        case EraseButton: {
            // ShowAlert runs under the alert skin itself.
            uint16_t answer = screen::ShowAlert(
                EraseAlert,
                "You are going to erase all records in the hall of fame. Are you sure you "
                "want to do this?",
                " ", " ");
            // Closing the window while the question is open answers with the alert's
            // default, YES: that must not erase the list.
            if (answer == 0 && !runtime::StopRequested()) {
                persist::ClearHallOfFame();
                // The backdrop covers the erased rows. With a count of 0 the null marks pointer is
                // not read.
                DrawBackdrop();
                DrawHallOfFame(nullptr, 0);
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace screens
