/*
 * Builds a playable game table without a window or sound device and drives it by passing events
 * straight to GameTableHandler. The suite setup runs once per process, preparing a private data
 * directory, the virtual clock, SDL, the resources and the dice. NewGame then writes the seat
 * records and turn state and opens the form through Reenter. Tests act through Press, TapDie and
 * RunUntil and read the result back from the draw target. The seats, dice and form stack are
 * globals, so TearDown closes the form and empties the event queue before the next test.
 */
#include "game/table_fixture.h"

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/computer.h"
#include "game/dice.h"
#include "game/game_table.h"
#include "game/table_state.h"
#include "persist/prefs.h"
#include "persist/seats.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/resources.h"
#include "runtime/shell.h"
#include "screen/draw.h"
#include "screen/text.h"

namespace table_test {

std::string Table::dataDir;

namespace {
std::string tempRoot;
void RemoveTempRoot() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters because an exception
    // leaving an exit handler would terminate the process.
    std::filesystem::remove_all(tempRoot, ignored);
}
}  // namespace

void Table::SetUpTestSuite() {
    // dataDir is shared by all fixtures derived from Table, so a later suite finds it filled and
    // keeps the display and resources already loaded.
    if (!dataDir.empty()) return;
    // The driver variables must be set before SDL_Init, which reads them when it picks a backend.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // mkdtemp replaces the X's in place, so this has to be a writable array; made points into it.
    char pattern[] = "/tmp/quillomar-table-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    tempRoot = made;
    std::atexit(RemoveTempRoot);
    namespace fs = std::filesystem;
    // A copy, because the landing writes its rolling sound into the install directory.
    fs::copy(QUILLOMAR_DATA_DIR, fs::path(made) / "data", fs::copy_options::recursive);
    fs::create_directory(fs::path(made) / "root");
    setenv("QUILLOMAR_DEVICE_ROOT", (fs::path(made) / "root").c_str(), 1);
    dataDir = std::string(made) + "/data/";

    platform::UseVirtualClock(true);
    platform::PrepareDisplayEnvironment();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
    SDL_Surface* display = platform::OpenDisplay(32, false);
    ASSERT_NE(display, nullptr);
    screen::SetDrawTarget(display);
    std::snprintf(runtime::DataDir, sizeof runtime::DataDir, "%s", dataDir.c_str());
    ASSERT_TRUE(runtime::LoadResources());
    game::LoadDice(game::FirstDieObject, game::LastDieObject, game::FirstDieBitmap,
                   game::LastDieBitmap, game::DieFaceFrames, game::DieFrameDelay);
    screen::RegisterBitmapFont(0, 9001);
    screen::SelectFont(9001);
}

void Table::SetUp() {
    runtime::DiscardQueuedEvents();
}

void Table::TearDown() {
    CloseTable();
    runtime::DiscardQueuedEvents();
}

void Table::NewGame(std::initializer_list<SeatSetup> seats, int speed) {
    persist::Prefs.GameSpeed = static_cast<uint8_t>(speed);
    // Integer division: speed 2 gives 33 ms, speed 8 gives 8 ms. A speed of 0 would divide by
    // zero.
    game::SetFrameDelay(static_cast<uint32_t>(66 / speed));
    int i = 0;
    for (persist::PlayerRecord& p : persist::Seats) {
        std::memset(&p, 0, sizeof p);
        p.seatState = persist::SeatNotInGame;
        // The memset left 0, which is a valid entered score; -1 marks a box as open.
        for (int16_t& s : p.scores) s = -1;
        for (uint8_t& d : p.dice) d = 1;
    }
    for (const SeatSetup& s : seats) {
        persist::PlayerRecord& p = persist::Seats[i];
        std::snprintf(p.name, sizeof p.name, "%s", s.name);
        p.computer = s.computer ? 1 : 0;
        p.seatState = persist::SeatPlaying;
        p.rollsLeft = i == 0 ? 3 : 0;
        ++i;
    }
    game::CurrentPlayer = 0;
    game::ViewedPlayer = 4;
    for (uint8_t& f : game::ThrowFlags) f = 1;
    game::GameInProgress = 1;
    game::ComputerStep = 0;
    game::ResetComputerPressTime();
    // Setting a value also stops a die that an earlier test left spinning.
    for (int d = 0; d < 5; ++d) game::SetDieValue(static_cast<int16_t>(d), 1);
    runtime::LastFormId = 1200;
    Reenter();
}

void Table::Reenter() {
    CloseTable();
    runtime::Form* form = runtime::OpenForm(1000, 1006, 1027, 3084, 3127);
    ASSERT_NE(form, nullptr);
    runtime::ActivateForm(form);
    runtime::DrawForm(2122);
    // The hook runs with the form open and drawn, but before the table's own enter handling.
    if (beforeEnter) beforeEnter();
    runtime::Event e{};
    e.kind = runtime::EvFormEnter;
    game::GameTableHandler(e);
    runtime::LastFormId = 1000;
}

void Table::CloseTable() {
    // With no form open there is nothing to leave, so both TearDown and Reenter may call this
    // unconditionally.
    if (runtime::FormStack.top < 0) return;
    runtime::Event e{};
    e.kind = runtime::EvFormExit;
    game::GameTableHandler(e);
    while (runtime::FormStack.top >= 0) runtime::CloseForm(nullptr);
    runtime::ClearActiveForm();
    if (screen::UpdatesDeferred()) screen::EndDrawBatch();
}

// Pixels come row by row, so two captures compare equal only when taken with the same width and
// height.
std::vector<uint32_t> Table::Pixels(int x, int y, int w, int h) {
    std::vector<uint32_t> out;
    SDL_Surface* target = screen::GetDrawTarget();
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col) out.push_back(screen::ReadPixel(target, col, row));
    }
    return out;
}

bool Table::Shown(uint16_t id) const {
    return runtime::IsActiveObjectUsable(id);
}

void Table::Press(uint16_t id) {
    ASSERT_TRUE(Shown(id)) << "button " << id << " is hidden";
    runtime::Event e{};
    e.kind = runtime::EvControlSelect;
    e.data.control.controlId = id;
    e.data.control.control = runtime::GetActiveObjectRecord(id);
    game::GameTableHandler(e);
    Drain();
}

void Table::TapDie(int position) {
    uint16_t id = static_cast<uint16_t>(game::FirstDieObject + position);
    ASSERT_TRUE(Shown(id)) << "die " << position << " is not tappable";
    runtime::Event e{};
    e.kind = runtime::EvControlEnter;
    e.data.control.controlId = id;
    // Unlike Press, this leaves events queued by the tap for the caller to process.
    game::GameTableHandler(e);
}

void Table::SetDice(std::initializer_list<uint8_t> faces) {
    int i = 0;
    for (uint8_t f : faces) game::SetDieValue(static_cast<int16_t>(i++), f);
}

void Table::Drain() {
    runtime::Event e{};
    // Stops at the first empty read, or after 1000 events if handlers keep queuing more.
    for (int guard = 0; guard < 1000; ++guard) {
        runtime::GetEvent(e);
        if (e.kind == runtime::EvNone) return;
        game::GameTableHandler(e);
    }
}

// The limit counts events read, including empty ones, which still reach the handler. The condition
// is tested before each event and once more after the last; check sees a control selection before
// it takes effect.
bool Table::RunUntil(const std::function<bool()>& done, int limit,
                     const std::function<void(const runtime::Event&)>& check) {
    runtime::Event e{};
    for (int n = 0; n < limit; ++n) {
        if (done()) return true;
        runtime::GetEvent(e);
        if (e.kind == runtime::EvControlSelect && check) check(e);
        game::GameTableHandler(e);
    }
    return done();
}

}  // namespace table_test
