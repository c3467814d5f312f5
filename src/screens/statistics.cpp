/*
 * Draws the statistics form from persist::Statistics in two views, a paged list of names and a
 * page for one name. The file-level view says which is showing; StatisticsHandler resets it on
 * entry, changes it on taps and buttons, and then the whole card is drawn again from it. List rows
 * and taps both go through ListedNames, so a tap finds the name drawn in that row. Erasing clears
 * the statistics and the coach figures, saves, and returns to the first row.
 */
#include "screens/statistics.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "persist/levels.h"
#include "persist/stats.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "screen/alerts.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/draw.h"
#include "screen/smooth_text.h"

namespace screens {

namespace {

constexpr uint16_t CardArea = 1901;
constexpr uint16_t BackButton = 1902;
constexpr uint16_t MoreButton = 1903;
constexpr uint16_t EraseButton = 1904;
constexpr uint16_t CardBitmap = 2090;
constexpr uint16_t ComputerBitmap = 2020;
constexpr uint16_t HallOfFameForm = 1300;
constexpr uint16_t EraseAlert = 1200;

// The list: seven rows, their text at these columns.
constexpr int RowsPerPage = 7;  // and the page line under them, inside the card
constexpr int16_t HeadingY = 96;
constexpr int16_t FirstRowY = 116;
constexpr int16_t RowStep = 19;
// 8 pixels inside the card's border on the left, the average ending as far inside on the
// right.
constexpr int16_t NameX = 34, ChipX = 90, GamesX = 104, BestX = 142, AverageX = 172;

// A name's page: its lines, then one bar a face. A bar as long as BarSixth is exactly a
// sixth of the throws; the longest drawn is half as long again.
constexpr int16_t PageX = 34;
constexpr int16_t PageTopY = 86;
constexpr int16_t LineStep = 15;
constexpr int16_t BarX = 48, BarSixth = 80, BarLongest = 120, BarHeight = 8, BarStep = 12;

struct View {
    bool page = false;  // a name's page, else the list
    int first = 0;      // first row of the list shown
    int name = 0;       // the name of the page, an index into persist::Statistics
};
// Outlives a single event but not a visit: EvFormEnter replaces it with a fresh View. Its name
// field means something only while page is true.
View view;

// The names that have finished a game, in the file's order (most recently seen first).
std::vector<int> ListedNames() {
    // Holds indexes into Statistics.names, not row numbers: with games of 3, 0 and 5 the result is
    // {0, 2}, so the second row is name 2. The count is also held to the capacity, so the array is
    // never read past its end.
    std::vector<int> listed;
    const persist::StatisticsRecord& all = persist::Statistics;
    for (int i = 0; i < all.count && i < persist::StatisticsCapacity; ++i) {
        if (all.names[i].games > 0) listed.push_back(i);
    }
    return listed;
}

runtime::Rect Card() {
    return runtime::GetObjectBoundsById(runtime::GetActiveForm(), CardArea);
}

void Text(const char* text, int16_t x, int16_t y) {
    screen::DrawSmoothText(text, x, int16_t(y - 1));
}

void Number(long value, int16_t x, int16_t y) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    Text(text, x, y);
}

// The name as the screens show it: seven characters at most.
void Name(const persist::NameStatistics& s, int16_t x, int16_t y, int16_t chipX) {
    // One byte longer than the stored name and zeroed, so the text ends properly even when the
    // name fills its field. The width left for it stops 2 pixels short of the chip: 90 - 2 - 34 =
    // 54 in the list.
    char name[sizeof s.name + 1] = {};
    std::memcpy(name, s.name, sizeof s.name);
    screen::DrawSmoothTextFitting(name, x, int16_t(y - 1), chipX - 2 - x);
    if (s.computer) screen::DrawBitmapById(ComputerBitmap, chipX, int16_t(y + 1));
}

void Average(const persist::NameStatistics& s, char* text, size_t size) {
    // Works in tenths and adds half the divisor to round: a sum of 500 over 3 games gives (5000 +
    // 1) / 3 = 1667, shown as 166.7. No games gives 0.0 rather than a division by zero.
    unsigned long tenths = s.games ? (10ul * s.totalSum + s.games / 2) / s.games : 0;
    std::snprintf(text, size, "%lu.%lu", tenths / 10, tenths % 10);
}

// A name's page hides both buttons, so each drawing of the list has to set them again.
void ShowListButtons(bool more) {
    if (more) {
        screen::ShowFormButton(MoreButton, false, true);
    } else {
        screen::HideFormButton(MoreButton);
    }
    screen::ShowFormButton(EraseButton, false, true);
}

void DrawList() {
    runtime::Rect card = Card();
    // The card goes down first and covers the view drawn before; the text is then drawn over it.
    screen::DrawBitmapById(CardBitmap, card.x, card.y);
    std::vector<int> listed = ListedNames();
    // The More button adds seven without a check, and the wrap happens here: 16 names show from 0,
    // 7 and 14, and the next press gives 21, which returns to 0.
    if (view.first >= int(listed.size())) view.first = 0;
    ShowListButtons(int(listed.size()) > RowsPerPage);
    if (listed.empty()) {
        Text("No game finished yet.", NameX, FirstRowY);
        Text("Each name that finishes a game", NameX, int16_t(FirstRowY + 2 * RowStep));
        Text("gets a line here; tap it for", NameX, int16_t(FirstRowY + 3 * RowStep - 6));
        Text("that name's page.", NameX, int16_t(FirstRowY + 4 * RowStep - 12));
        return;
    }
    Text("Name", NameX, HeadingY);
    Text("Games", GamesX, HeadingY);
    Text("Best", BestX, HeadingY);
    Text("Avg", AverageX, HeadingY);
    for (int r = 0; r < RowsPerPage && view.first + r < int(listed.size()); ++r) {
        const persist::NameStatistics& s = persist::Statistics.names[listed[size_t(view.first + r)]];
        int16_t y = int16_t(FirstRowY + RowStep * r);
        Name(s, NameX, y, ChipX);
        Number(long(s.games), GamesX, y);
        Number(long(s.best), BestX, y);
        char average[24];
        Average(s, average, sizeof average);
        Text(average, AverageX, y);
    }
    if (int(listed.size()) <= RowsPerPage) {
        Text("Tap a name for its page.", NameX, int16_t(FirstRowY + RowStep * RowsPerPage));
    } else {
        char text[48];
        // Cut to the size of the list on the last page: with 16 names and first at 14 the line
        // reads "15-16 of 16".
        int last = view.first + RowsPerPage < int(listed.size()) ? view.first + RowsPerPage
                                                                  : int(listed.size());
        std::snprintf(text, sizeof text, "%d-%d of %d", view.first + 1, last, int(listed.size()));
        Text(text, NameX, int16_t(FirstRowY + RowStep * RowsPerPage));
    }
}

// The faces against the expected sixth: one bar a face, a mark where a sixth ends.
void DrawFaceBars(const persist::NameStatistics& s, int16_t top) {
    // Summed in 64 bits because six 32-bit counts can exceed 32 bits. Zero throws is allowed: the
    // bars stay empty and the shares read 0.0%.
    uint64_t throws = 0;
    for (uint32_t f : s.faces) throws += f;
    char text[48];
    std::snprintf(text, sizeof text, "Faces of %llu dice:", static_cast<unsigned long long>(throws));
    Text(text, PageX, top);
    int16_t barsTop = int16_t(top + LineStep);
    screen::BeginDrawBatch(SDL_Rect{BarX, barsTop, uint16_t(BarLongest + 1), uint16_t(6 * BarStep)});
    for (int f = 0; f < 6; ++f) {
        int16_t y = int16_t(barsTop + BarStep * f);
        char label[4] = {char('1' + f), 0};
        Text(label, PageX + 2, int16_t(y - 2));
        // Against the expected sixth: throws / 6 long is BarSixth.
        uint64_t length = throws ? (uint64_t(s.faces[f]) * 6 * BarSixth + throws / 2) / throws : 0;
        // With 600 throws, a face seen 100 times gets 80 pixels, exactly the mark, and 150 times
        // gets 120. More than a quarter of the throws is cut to 120, while the percentage beside
        // it still tells the true share.
        if (length > uint64_t(BarLongest)) length = BarLongest;
        screen::SetFillColour(screen::MakePackedColour(226, 214, 186));
        screen::FillRectangle(SDL_Rect{BarX, y, uint16_t(BarLongest), BarHeight});
        screen::SetFillColour(screen::MakePackedColour(176, 112, 40));
        if (length > 0) screen::FillRectangle(SDL_Rect{BarX, y, uint16_t(length), BarHeight});
        // The mark is drawn after the bar so that a bar longer than a sixth does not cover it.
        screen::SetFillColour(screen::MakePackedColour(60, 40, 20));
        screen::FillRectangle(SDL_Rect{int16_t(BarX + BarSixth), int16_t(y - 1), 1, uint16_t(BarHeight + 2)});
    }
    screen::EndDrawBatch();
    for (int f = 0; f < 6; ++f) {
        int16_t y = int16_t(barsTop + BarStep * f);
        // Tenths of a percent, rounded: 100 of 600 gives (100000 + 300) / 600 = 167, shown as
        // 16.7%.
        unsigned long tenths =
            throws ? static_cast<unsigned long>((uint64_t(s.faces[f]) * 1000 + throws / 2) / throws) : 0;
        std::snprintf(text, sizeof text, "%lu.%lu%%", tenths / 10, tenths % 10);
        Text(text, int16_t(BarX + BarLongest + 4), int16_t(y - 2));
    }
}

// Draws the page of view.name, which must already hold a valid index. Each line moves y down, so a
// line added here pushes the face bars lower.
void DrawPage() {
    runtime::Rect card = Card();
    screen::DrawBitmapById(CardBitmap, card.x, card.y);
    screen::HideFormButton(MoreButton);
    screen::HideFormButton(EraseButton);
    const persist::NameStatistics& s = persist::Statistics.names[view.name];
    char text[64];
    int16_t y = PageTopY;
    Name(s, PageX, y, int16_t(PageX + 52));
    Text(s.computer ? "computer" : "person", int16_t(PageX + 66), y);
    y = int16_t(y + LineStep + 2);
    std::snprintf(text, sizeof text, "Games: %lu   Best: %u", static_cast<unsigned long>(s.games),
                  unsigned(s.best));
    Text(text, PageX, y);
    y = int16_t(y + LineStep);
    char average[24];
    Average(s, average, sizeof average);
    std::snprintf(text, sizeof text, "Average: %s", average);
    Text(text, PageX, y);
    y = int16_t(y + LineStep);
    std::string recent = "Last: ";
    // Fewer games than slots means that only that many recent totals are read: after 3 games,
    // three numbers are shown.
    uint32_t used = s.games < persist::RecentTotalCount ? s.games : persist::RecentTotalCount;
    for (uint32_t r = 0; r < used; ++r) recent += (r ? " " : "") + std::to_string(s.recent[r]);
    Text(recent.c_str(), PageX, y);
    y = int16_t(y + LineStep);
    std::snprintf(text, sizeof text, "Bonus: %lu   Generals: %lu",
                  static_cast<unsigned long>(s.bonusGames), static_cast<unsigned long>(s.generalGames));
    Text(text, PageX, y);
    // A person's coach figures: points given away and hints, a game.
    const persist::CoachNameFigures* coach = s.computer ? nullptr : persist::CoachFiguresOf(s.name);
    // The averages divide by the coach's own count of games, not s.games, so a zero count must
    // skip the line. givenAway is held in hundredths: 2600 over 4 games shows 6.5.
    if (coach && coach->games > 0) {
        y = int16_t(y + LineStep);
        std::snprintf(text, sizeof text, "Given away: %.1f  Hints: %.1f",
                      coach->givenAway / 100.0 / coach->games, double(coach->hints) / coach->games);
        Text(text, PageX, y);
    }
    // The bars' heading stands at 167, or at 182 when the coach line is present.
    DrawFaceBars(s, int16_t(y + LineStep + 4));
}

bool OnPenDown(const runtime::Event& e) {
    if (view.page) return false;
    runtime::Rect card = Card();
    // Rows start 3 pixels above their text, at 113. Taps above that must be refused before the
    // division, which rounds towards zero: y = 100 would give -13 / 19 = 0 and open the first row.
    if (e.x < card.x || e.x >= card.x + card.width || e.y < FirstRowY - 3) return false;
    int row = (e.y - (FirstRowY - 3)) / RowStep;
    std::vector<int> listed = ListedNames();
    // Refuses the page line under the rows and the empty space after the last name; y = 140 gives
    // 27 / 19 = row 1.
    if (row >= RowsPerPage || view.first + row >= int(listed.size())) return false;
    view.page = true;
    view.name = listed[size_t(view.first + row)];
    DrawPage();
    return true;
}

void Erase() {
    uint16_t answer = screen::ShowAlert(
        EraseAlert,
        "You are going to erase the statistics of every name. Are you sure you want to do this?",
        " ", " ");
    // Closing the window while the question is open answers YES: that erases nothing.
    if (answer != 0 || runtime::StopRequested()) return;
    persist::ClearStatistics();
    persist::ClearCoachFigures();
    persist::SaveStatistics();
    // The old first row may no longer exist, so the list is drawn again from the top.
    view.first = 0;
    DrawList();
}

}  // namespace

bool StatisticsHandler(runtime::Event& event) {
    switch (event.kind) {
        case runtime::EvFormEnter:
            view = View{};
            DrawList();
            return true;
        case runtime::EvPenDown:
            return OnPenDown(event);
        case runtime::EvControlSelect:
            switch (event.data.control.controlId) {
                case BackButton:
                    // Back has two levels: from a name's page it returns to the list, where
                    // view.first still holds the same rows, and from the list it leaves for the
                    // hall of fame.
                    if (view.page) {
                        view.page = false;
                        DrawList();
                        return true;
                    }
                    runtime::GotoForm(HallOfFameForm);
                    return false;
                case MoreButton:
                    view.first += RowsPerPage;
                    DrawList();
                    return true;
                case EraseButton:
                    Erase();
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

}  // namespace screens
