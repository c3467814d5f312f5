#include "game/player_setup.h"

#include <cstdio>

#include "game/coach.h"
#include "game/keyboard.h"
#include "game/table_state.h"
#include "kit/kit.h"
#include "kit/text_box.h"
#include "persist/levels.h"
#include "persist/seats.h"
#include "platform/random.h"
#include "platform/trace.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "screen/alerts.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/draw.h"

namespace game {

namespace {

constexpr uint16_t FirstCountBitmap = 2175;
constexpr uint16_t FirstRowBitmap = 2204;  // 2204 + 2i greyed, 2205 + 2i playing
constexpr uint16_t NameAlert = 1100;
constexpr uint32_t CountStep = 1000 / 15;

// Frames of the count picture for the counts 0..5.
constexpr uint16_t CountFrames[6] = {0, 8, 12, 16, 20, 28};

int16_t seatCount = 1;
// The level each seat's computer toggle shows (persist::Level...): the classic player
// ("CPU") unless the player stepped on to the expert or the beginner.
uint8_t seatLevel[persist::SeatCount] = {};
// The expert and the beginner are offered only with the strategy table.
bool levelsOffered = false;
// Faces of the computer toggle for the expert and the beginner: 2230 + 4 x seat, + 2 for
// the beginner (+ 1 pressed); the classic player keeps the range's "CPU".
constexpr uint16_t FirstLevelFace = 2230;
// These two outlive the form: the picture carries on from where it was left.
uint16_t countFrame = CountFrames[1];
uint8_t previousCount = 1;

runtime::Form* Form() {
    return runtime::GetActiveForm();
}

uint16_t ComputerToggle(int seat) {
    return uint16_t(FirstSeatToggle + 2 * seat);
}
uint16_t PersonToggle(int seat) {
    return uint16_t(FirstSeatToggle + 2 * seat + 1);
}
uint16_t NameField(int seat) {
    return uint16_t(FirstNameField + seat);
}

bool Usable(uint16_t id) {
    return runtime::IsActiveObjectUsable(id);
}

runtime::FieldRecord* Field(uint16_t id) {
    return runtime::GetActiveObjectRecord(id);
}

kit::TextBox* Box(uint16_t id) {
    runtime::FieldRecord* record = Field(id);
    return record != nullptr ? record->textBox : nullptr;
}

void DrawAtObject(uint16_t bitmapId, uint16_t objectId) {
    runtime::Rect cell = runtime::GetObjectBoundsById(Form(), objectId);
    screen::DrawBitmapById(bitmapId, cell.x, cell.y);
}

void DrawCountFrame() {
    DrawAtObject(uint16_t(FirstCountBitmap + countFrame), SeatCountCell);
    platform::TraceLine("frame %d", FirstCountBitmap + countFrame);
}

uint16_t LevelFace(int seat, uint8_t level) {
    if (level == persist::LevelExpert) return uint16_t(FirstLevelFace + 4 * seat);
    if (level == persist::LevelBeginner) return uint16_t(FirstLevelFace + 4 * seat + 2);
    return 0;
}

void ShowOneToggle(int seat, bool computer) {
    if (computer) {
        runtime::SetButtonFace(ComputerToggle(seat), LevelFace(seat, seatLevel[seat]));
        screen::HideFormButton(PersonToggle(seat));
        screen::ShowFormButton(ComputerToggle(seat), false, true);
    } else {
        screen::HideFormButton(ComputerToggle(seat));
        screen::ShowFormButton(PersonToggle(seat), false, true);
    }
}

// The name field whose text box has the kit's focus; 0 for none.
uint16_t FocusedField() {
    kit::Widget* focus = kit::GetFocus();
    if (focus == nullptr) return 0;
    for (int i = 0; i < persist::SeatCount; ++i)
        if (Box(NameField(i)) == focus) return NameField(i);
    return 0;
}

void FocusField(uint16_t id) {
    kit::TextBox* box = Box(id);
    if (box != nullptr) kit::SetFocus(box);
}

bool NameMissing(int seat) {
    runtime::FieldRecord* record = Field(NameField(seat));
    if (record == nullptr) return true;
    const char* text = runtime::GetObjectText(record);
    return text == nullptr || text[0] == '\0';
}

// A seat handed to the computer gets a name of its own ("Robo 2" for the second seat)
// when none was typed, so Start does not ask for one; a typed name stays. The name is
// the program's: the first letter typed into the box replaces it.
void NameComputerSeat(int seat) {
    if (!NameMissing(seat)) return;
    runtime::FieldRecord* record = Field(NameField(seat));
    if (record == nullptr) return;
    char name[24];  // "Robo N": room for any int, though N is a seat number
    std::snprintf(name, sizeof name, "Robo %d", seat + 1);
    runtime::SetObjectText(record, name);
    if (kit::TextBox* box = Box(NameField(seat))) box->MarkTextAutomatic();
}

void WaitPast(uint32_t last, uint32_t step) {
    for (uint32_t elapsed = runtime::Ticks() - last; elapsed <= step;
         elapsed = runtime::Ticks() - last) {
        runtime::Delay(step + 1 - elapsed);
    }
}

bool HandleSelect(uint16_t id) {
    switch (id) {
        case SetupStartButton:
            for (int i = 0; i < seatCount; ++i) {
                if (NameMissing(i)) {
                    screen::ShowAlert(NameAlert, "Please, enter name for each player", " ", " ");
                    return true;
                }
            }
            StartNewGame(seatCount);
            persist::SetSeatRollsLeft(0, 3);
            runtime::GotoForm(1000);
            return false;
        case SetupBackButton:
            runtime::GotoForm(1400);
            return false;
        case SetupMoreButton:
            if (seatCount < 4) {
                ++seatCount;
                ShowSeatCount(seatCount);
                ShowSeatRows(seatCount, false);
            } else {
                ShowSeatCount(5);
            }
            return true;
        case SetupFewerButton:
            if (seatCount > 1) {
                --seatCount;
                ShowSeatCount(seatCount);
                ShowSeatRows(seatCount, false);
            } else {
                ShowSeatCount(0);
            }
            return true;
        default:
            break;
    }
    if (id >= FirstSeatToggle && id < FirstSeatToggle + 2 * persist::SeatCount) {
        const int seat = (id - FirstSeatToggle) / 2;
        // The computer's toggle steps through the levels: the classic player ("CPU"),
        // the expert, the beginner ("Novice"), then back to a person.
        if (id == ComputerToggle(seat) && levelsOffered && seatLevel[seat] != persist::LevelBeginner) {
            seatLevel[seat] =
                seatLevel[seat] == persist::LevelClassic ? persist::LevelExpert : persist::LevelBeginner;
            runtime::SetButtonFace(id, LevelFace(seat, seatLevel[seat]));
            screen::ShowFormButton(id, false, true);
            platform::TraceLine("level %d %s", seat, ComputerLevelName(ComputerLevel(seatLevel[seat])));
            return true;
        }
        seatLevel[seat] = persist::LevelClassic;
        runtime::SetButtonFace(ComputerToggle(seat), 0);
        uint16_t partner = (id - FirstSeatToggle) % 2 == 0 ? uint16_t(id + 1) : uint16_t(id - 1);
        runtime::Rect bounds = runtime::GetObjectBoundsById(Form(), id);
        screen::BeginDrawBatch(
            SDL_Rect{bounds.x, bounds.y, uint16_t(bounds.width), uint16_t(bounds.height)});
        screen::HideFormButton(id);
        screen::ShowFormButton(partner, false, true);
        screen::EndDrawBatch();
        if (partner == ComputerToggle(seat)) NameComputerSeat(seat);
        return true;
    }
    return false;
}

void EnterForm() {
    int16_t count = 0;
    for (int i = 0; i < persist::SeatCount; ++i) {
        int32_t state = persist::GetSeatState(i);
        if (state == persist::SeatPlaying || state == persist::SeatFinished) ++count;
    }
    // The seats of the last game; a record with none still offers one row.
    seatCount = count < 1 ? 1 : count;
    levelsOffered = StrategyAvailable();
    for (int i = 0; i < persist::SeatCount; ++i)
        seatLevel[i] = levelsOffered && persist::GetSeatComputer(i) ? persist::GetSeatLevel(i)
                                                                    : persist::LevelClassic;
    ShowSeatRows(seatCount, true);
    for (int i = 0; i < seatCount; ++i) {
        runtime::FieldRecord* record = Field(NameField(i));
        if (record != nullptr && Usable(NameField(i)))
            runtime::SetObjectText(record, persist::GetSeatName(i));
    }
    // Setting the text leaves the cursor after it.
    FocusField(NameField(0));
    ShowSeatCount(seatCount);
    ResetKeyboard(KeyboardX, KeyboardY);
}

}  // namespace

uint16_t SeatCountTargetFrame(int count) {
    return count >= 0 && count <= 5 ? CountFrames[count] : CountFrames[5];
}

int16_t SetupSeatCount() {
    return seatCount;
}
uint16_t SeatCountFrame() {
    return countFrame;
}

void ShowSeatCount(int16_t count) {
    runtime::ReportErrorIf(count > 5, "Invalid Players Count");
    if (count < 0) count = 0;
    if (count > 5) count = 5;
    int direction = count > previousCount ? 1 : -1;
    previousCount = uint8_t(count);
    DrawCountFrame();
    uint16_t target = CountFrames[count];
    uint32_t last = runtime::Ticks();
    while (countFrame != target) {
        WaitPast(last, CountStep);
        last = runtime::Ticks();
        countFrame = uint16_t((countFrame + direction + SeatCountFrames) % SeatCountFrames);
        DrawCountFrame();
    }
    // A refused step leaves its end on show until the count changes again.
    if (previousCount == 0) {
        previousCount = 1;
        countFrame = CountFrames[1];
    } else if (previousCount > 4) {
        previousCount = 4;
        countFrame = CountFrames[4];
    }
}

void ShowSeatRows(int16_t count, bool fromRecords) {
    runtime::Form* form = Form();
    if (form == nullptr) return;
    uint16_t remembered = FocusedField();
    if (remembered == 0) remembered = NameField(0);
    kit::SetFocus(nullptr);

    for (int i = 0; i < count && i < persist::SeatCount; ++i) {
        DrawAtObject(uint16_t(FirstRowBitmap + 1 + 2 * i), uint16_t(FirstSeatRowCell + i));
        runtime::ShowField(form, runtime::GetObjectIndex(form, NameField(i)));
        bool computer = fromRecords ? persist::GetSeatComputer(i) : Usable(ComputerToggle(i));
        ShowOneToggle(i, computer);
    }
    for (int i = count < 0 ? 0 : count; i < persist::SeatCount; ++i) {
        runtime::Rect row = runtime::GetObjectBoundsById(form, uint16_t(FirstSeatRowArea + i));
        screen::BeginDrawBatch(SDL_Rect{row.x, row.y, uint16_t(row.width), uint16_t(row.height)});
        uint16_t index = runtime::GetObjectIndex(form, NameField(i));
        runtime::HideField(form, index);
        runtime::SetObjectUsable(runtime::GetObjectRecord(form, index), 0);
        // The toggles go first: hiding one puts back what lay under it, which must not
        // cover the greyed row.
        screen::HideFormButton(ComputerToggle(i));
        screen::HideFormButton(PersonToggle(i));
        DrawAtObject(uint16_t(FirstRowBitmap + 2 * i), uint16_t(FirstSeatRowCell + i));
        screen::EndDrawBatch();
    }

    for (uint16_t id = remembered; id >= FirstNameField; --id) {
        if (Usable(id)) {
            FocusField(id);
            break;
        }
    }
}

void StartNewGame(int16_t count) {
    runtime::ReportErrorIf(count < 1 || count > 4, "Incorrect Players Count");
    for (int i = 0; i < persist::SeatCount; ++i) {
        persist::SetSeatName(i, "");
        persist::SetSeatComputer(i, false);
        persist::SetSeatLevel(i, persist::LevelClassic);
        persist::ResetSeatTallies(i);
        persist::SetSeatState(i, persist::SeatNotInGame);
        for (int c = 0; c < persist::CombinationCount; ++c) persist::SetSeatScore(i, c, -1);
        persist::SetSeatRollsMade(i, 0);
        persist::SetSeatRollsLeft(i, 0);
        for (int d = 0; d < persist::DiceCount; ++d)
            persist::SetSeatDie(i, d, uint8_t(platform::Random() % 6 + 1));
    }
    CurrentPlayer = 0;
    for (int i = 0; i < count && i < persist::SeatCount; ++i) {
        runtime::FieldRecord* record = Field(NameField(i));
        const char* name = record != nullptr ? runtime::GetObjectText(record) : nullptr;
        persist::SetSeatName(i, name != nullptr ? name : "");
        persist::SetSeatState(i, persist::SeatPlaying);
        bool person = Usable(PersonToggle(i));
        runtime::ReportErrorIf(person == Usable(ComputerToggle(i)), "Computer Flag Error");
        persist::SetSeatComputer(i, !person);
        persist::SetSeatLevel(i, person ? persist::LevelClassic : seatLevel[i]);
    }
    GameInProgress = 1;
    ComputerStep = 0;
    SavedControls.roll = 1;
    SavedControls.stop = 0;
    SavedControls.undo = 0;
    SavedControls.next = 0;
    // A new game has no entered combination to show and no die in the air.
    for (uint8_t& flag : SavedControls.combinations) flag = 0;
    for (uint8_t& flag : SavedControls.spinning) flag = 0;
    persist::SaveSeatLevels(true);  // the new game's seats, whatever the last file held
}

bool PlayerSetupHandler(runtime::Event& event) {
    switch (event.kind) {
        case runtime::EvFormEnter:
            EnterForm();
            return true;
        case runtime::EvControlSelect:
            return HandleSelect(event.data.control.controlId);
        case runtime::EvPenDown:
            KeyboardPenDown(event);
            return false;
        default:
            return false;
    }
}

}  // namespace game
