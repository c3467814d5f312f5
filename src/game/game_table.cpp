#include "game/game_table.h"

#include <SDL.h>

#include "audio/sound.h"
#include "game/coach.h"
#include "game/combinations.h"
#include "game/computer.h"
#include "game/dice.h"
#include "game/score_sheet.h"
#include "game/table_hint.h"
#include "game/table_draw.h"
#include "game/table_state.h"
#include "game/table_timing.h"
#include "persist/levels.h"
#include "persist/prefs.h"
#include "persist/seats.h"
#include "persist/settings.h"
#include "persist/stats.h"
#include "platform/clock.h"
#include "platform/trace.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/key_focus.h"
#include "runtime/shell.h"
#include "screen/alerts.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/draw.h"
#include "screens/hall_of_fame.h"
#include "screens/guide.h"
#include "screens/tips.h"

namespace game {

namespace {

constexpr uint16_t PlayerSetupForm = 1200;
constexpr uint16_t HallOfFameForm = 1300;
constexpr uint16_t MainMenuForm = 1400;
constexpr uint16_t SelectDiceAlert = 1100;
constexpr uint16_t SheetViewCover = 4000;
constexpr uint16_t HelpSpot = 1036;
// The table's tips (data file 72); the table has no help button of the form's own, whose
// corner Roll takes.
constexpr uint16_t TableHelpId = 1050;
constexpr int16_t ButtonColumnX = 185;
constexpr uint16_t ButtonColumnWidth = 55;
constexpr uint16_t ButtonColumnHeight = 221;
constexpr int16_t SlideStripX = 122;
constexpr uint16_t SlideStripWidth = 70;
constexpr uint32_t SlideStepMs = 1000 / 50;
// Where the dice stand: a tap there hurries a computer's turn.
constexpr runtime::Rect DiceArea = {SlideStripX, 0, 63, 234};

constexpr uint16_t PlayButtons[4] = {RollButton, StopButton, UndoButton, NextButton};

// What the sheet view of another seat hides and gives back.
struct SheetView {
    bool viewing = false;
    uint8_t playButtons[4] = {};
    uint8_t combinations[CombinationCount] = {};
    SDL_Surface* column = nullptr;
};
SheetView view;

// When the dice of a person's throw began to spin: unless the player chose to stop them
// by hand, they land by themselves a short spin later.
uint32_t spinStart = 0;

persist::PlayerRecord& Current() {
    return persist::Seats[CurrentPlayer % persist::SeatCount];
}

bool Usable(uint16_t id) {
    return runtime::IsActiveObjectUsable(id);
}

void ShowButton(uint16_t id) {
    screen::ShowFormButton(id, false, true);
}

void ShowOrHide(uint16_t id, bool shown) {
    if (shown) {
        ShowButton(id);
    } else {
        screen::HideFormButton(id);
    }
}

void SetDieUsable(uint16_t id, bool usable) {
    if (runtime::ObjectRecord* r = runtime::GetActiveObjectRecord(id)) {
        runtime::SetObjectUsable(r, usable ? 1 : 0);
    }
}

bool IsCombination(uint16_t id) {
    return id >= FirstCombination && id <= LastCombination;
}

bool IsTableButton(uint16_t id) {
    for (uint16_t play : PlayButtons)
        if (id == play) return true;
    return IsCombination(id) || id == NextSheetButton || id == PreviousSheetButton;
}

bool IsHurryPress(const runtime::Event& e) {
    if (e.kind == runtime::EvKeyDown) return e.data.key.keyCode == runtime::KeySpace;
    return e.kind == runtime::EvPenDown && e.y < BottomStripY &&
           runtime::PointInRect(e.x, e.y, DiceArea);
}

// Watches every wait of the table: a Space or a tap on the dice waiting in the queue
// hurries the computer's turn at once, wherever the turn is (a press shown, dice sliding
// or landing), instead of when the turn next fetches an event; the press is taken, so
// it hurries this turn only. The waits of a hurried turn end at once.
bool WatchForHurry() {
    runtime::Form* form = runtime::GetActiveForm();
    if (!form || form->id != GameTableForm || !GameInProgress || !Current().computer)
        return false;
    if (!ComputerTurnHurried() && runtime::TakeWaitingPress(IsHurryPress)) HurryComputerTurn();
    return ComputerTurnHurried();
}

// The watch stands only while a computer seat plays: a person's own input keeps its order
// behind the selects of the presses it made.
void FollowHurryWatch() {
    platform::SetWaitWatch(GameInProgress && Current().computer ? WatchForHurry : nullptr);
}

void OnFormEnter() {
    EndComputerHurry();
    FollowHurryWatch();
    audio::PauseSoundEffect(audio::MenuMusic());
    view.viewing = false;
    ForgetDiceBackgrounds();
    DrawPlayersPanel(CurrentPlayer);
    for (int i = 0; i < DiceCount; ++i) {
        uint8_t v = Current().dice[i];
        SetDieValue(static_cast<int16_t>(i), (v >= 1 && v <= 6) ? v : 1);
    }
    DrawRollsLeft();
    DrawAllDice();
    SetDiceUsable(CurrentPlayer, false);
    for (int i = 0; i < DiceCount; ++i)
        SlideDie(static_cast<uint16_t>(FirstDieObject + i), ThrowFlags[i]);

    // A turn left after its landing shows its preview again.
    bool landed = !Current().computer && runtime::LastFormId != PlayerSetupForm;
    bool anyCombination = false;
    for (uint8_t shown : SavedControls.combinations) anyCombination = anyCombination || shown;
    for (uint8_t spinning : SavedControls.spinning) landed = landed && !spinning;
    SetScorePreview(landed && anyCombination);
    bool spinning = false;
    for (uint8_t s : SavedControls.spinning) spinning = spinning || s;
    SetSheetLit(anyCombination && !spinning && runtime::LastFormId != PlayerSetupForm);
    if (runtime::LastFormId == PlayerSetupForm) {
        ShowButton(RollButton);
        screen::HideFormButton(StopButton);
        screen::HideFormButton(NextButton);
        screen::HideFormButton(UndoButton);
        BeginBatchOver({SheetArea, CombinationArea});
        ShowCombinationButtons(CurrentPlayer, false);
        DrawScoreSheet(CurrentPlayer);
        screen::EndDrawBatch();
        platform::TraceLine("turn %u", unsigned(CurrentPlayer));
    } else {
        BeginBatchOver({SheetArea, CombinationArea});
        for (int i = 0; i < CombinationCount; ++i) {
            ShowOrHide(static_cast<uint16_t>(FirstCombination + i), SavedControls.combinations[i]);
        }
        DrawScoreSheet(CurrentPlayer);
        screen::EndDrawBatch();
        ShowOrHide(RollButton, SavedControls.roll);
        ShowOrHide(StopButton, SavedControls.stop);
        ShowOrHide(UndoButton, SavedControls.undo);
        ShowOrHide(NextButton, SavedControls.next);
        for (int i = 0; i < DiceCount; ++i) {
            if (!SavedControls.spinning[i]) continue;
            spinStart = runtime::Ticks();
            StartRolling(static_cast<int16_t>(i), static_cast<int16_t>(i));
            SetDiceUsable(CurrentPlayer, true);
            screen::HideFormButton(PreviousSheetButton);
            screen::HideFormButton(NextSheetButton);
        }
    }
    ViewedPlayer = CurrentPlayer;
    DrawNameArea();
}

// The controls as the table shows them now, as a save keeps them.
SavedControlsData LiveControls() {
    SavedControlsData controls = {};
    // While another seat's sheet is up the playing controls are only covered: keep
    // what they were, or the turn would come back without its buttons.
    if (view.viewing) {
        controls.roll = view.playButtons[0];
        controls.stop = view.playButtons[1];
        controls.undo = view.playButtons[2];
        controls.next = view.playButtons[3];
        for (int i = 0; i < CombinationCount; ++i) controls.combinations[i] = view.combinations[i];
    } else {
        controls.roll = Usable(RollButton);
        controls.stop = Usable(StopButton);
        controls.undo = Usable(UndoButton);
        controls.next = Usable(NextButton);
        for (int i = 0; i < CombinationCount; ++i)
            controls.combinations[i] = Usable(static_cast<uint16_t>(FirstCombination + i));
    }
    for (int i = 0; i < DiceCount; ++i) controls.spinning[i] = IsDieRolling(static_cast<int16_t>(i));
    return controls;
}

void OnFormExit() {
    // Closed (asked to stop, say) before a press of the computer was acted on: the save
    // holds the step before that press, which is made again when the table comes back.
    TakeBackComputerPress();
    SavedControls = LiveControls();
    persist::DropGameSnapshot();
}

// Menu: the seat's own sheet comes back first, then the main menu opens.
void LeaveForMenu() {
    for (;;) {
        if (ViewedPlayer == CurrentPlayer) {
            runtime::GotoForm(MainMenuForm);
            return;
        }
        uint16_t before = ViewedPlayer;
        StepViewForward();
        if (ViewedPlayer == before) return;
    }
}

// A person's tap on a die (or its key): kept if it was to be thrown, and the other way.
void KeepOrThrow(uint16_t die) {
    const bool keep = ThrowFlags[die - FirstDieObject] != 0;
    SlideDie(die, keep ? 0 : 1);
    if (keep) screens::ShowGuideNote(persist::GuideFirstKeep);
}

// Whichever of Roll, Stop and Next is shown.
void PressPlayButton() {
    for (uint16_t id : {RollButton, StopButton, NextButton}) {
        if (Usable(id)) {
            runtime::PressFormButton(id);
            return;
        }
    }
}

// Up and Down move the highlight over the combination buttons shown, top to bottom.
void MoveHighlight(int direction) {
    uint16_t shown[CombinationCount];
    int count = 0;
    for (int i = 0; i < CombinationCount; ++i) {
        uint16_t id = static_cast<uint16_t>(FirstCombination + i);
        if (Usable(id)) shown[count++] = id;
    }
    if (count == 0) return;
    const uint16_t current = runtime::ShownFocus();
    int at = -1;
    for (int i = 0; i < count; ++i) {
        if (shown[i] == current) at = i;
    }
    if (at < 0) {
        at = direction > 0 ? 0 : count - 1;
    } else {
        at = (at + direction + count) % count;
    }
    runtime::ShowFocusOn(shown[at]);
}

bool OnKey(const runtime::Event& e) {
    const uint16_t key = e.data.key.keyCode;
    if (key == runtime::KeyEscape || key == 'm') {
        LeaveForMenu();
        return true;
    }
    if (key == runtime::KeyF1) {
        screens::ShowTipsSkinned(TableHelpId);
        return true;
    }
    // The computer's turn takes no keys but the way to the menu, and Space to hurry it.
    if (Current().computer) {
        if (key == runtime::KeySpace) HurryComputerTurn();
        return true;
    }
    if (key >= '1' && key <= '5') {
        const uint16_t die = static_cast<uint16_t>(FirstDieObject + (key - '1'));
        if (Usable(die)) KeepOrThrow(die);
        return true;
    }
    switch (key) {
        case runtime::KeyReturn:
        case runtime::KeyPadEnter: {
            const uint16_t highlighted = runtime::ShownFocus();
            if (IsCombination(highlighted) && Usable(highlighted)) {
                runtime::PressFormButton(highlighted);
            } else if (highlighted == HintButton) {
                ShowTableHint();
            } else {
                PressPlayButton();
            }
            return true;
        }
        case runtime::KeySpace:
            PressPlayButton();
            return true;
        case runtime::KeyUp:
        case runtime::KeyDown:
            MoveHighlight(key == runtime::KeyDown ? 1 : -1);
            return true;
        case 'h':
        case 'H':
            ShowTableHint();
            return true;
        case 'u':
        case runtime::KeyBackspace:
            if (Usable(UndoButton)) runtime::PressFormButton(UndoButton);
            return true;
        case runtime::KeyLeft:
            if (Usable(PreviousSheetButton)) runtime::PressFormButton(PreviousSheetButton);
            return true;
        case runtime::KeyRight:
            if (Usable(NextSheetButton)) runtime::PressFormButton(NextSheetButton);
            return true;
        default:
            return true;
    }
}

// The table's state as leaving it would save it, written now: a game killed after
// a score comes back with that score on the sheet (and the faces counted so far).
void SaveProgressNow() {
    SavedControls = LiveControls();
    persist::SaveProgress(GameTableForm);
    persist::SaveStatistics();
    persist::SaveSeatLevels();
}

bool OnPenDown(const runtime::Event& e) {
    if (runtime::PointInRect(e.x, e.y, TableObjectBounds(HelpSpot))) {
        screens::ShowTipsSkinned(TableHelpId);
        return true;
    }
    bool computer = Current().computer != 0;
    if (e.y < BottomStripY && computer) {
        if (runtime::PointInRect(e.x, e.y, DiceArea)) HurryComputerTurn();
        return true;
    }
    bool redrew = false;
    if (e.y < BottomStripY && ViewedPlayer != CurrentPlayer) {
        while (ViewedPlayer != CurrentPlayer) {
            uint16_t before = ViewedPlayer;
            StepViewForward();
            redrew = true;
            if (ViewedPlayer == before) return true;
        }
    }
    if (runtime::PointInRect(e.x, e.y, TableObjectBounds(MenuButton))) {
        LeaveForMenu();
        return true;
    }
    return redrew;
}

void OnStop();

void OnRoll() {
    // A highlight left from the last landing would enter a combination on the next Return.
    runtime::ShowFocusOn(0);
    screen::HideFormButton(PreviousSheetButton);
    screen::HideFormButton(NextSheetButton);
    bool any = false;
    for (uint8_t f : ThrowFlags) any = any || f;
    if (!any) {
        screen::ShowAlert(SelectDiceAlert, "Please, select a dice to throw!", " ", " ");
        return;
    }
    if (Current().rollsMade >= 1 && !Current().computer) CountPersonKeep();
    BeginBatchOver({RollButton, StopButton});
    screen::HideFormButton(RollButton);
    ShowButton(StopButton);
    screen::EndDrawBatch();
    if (ScorePreviewOn() || SheetLit()) {
        // The dice leave the table: what they would score is no longer on offer.
        SetScorePreview(false);
        SetSheetLit(false);
        BeginBatchOver({SheetArea});
        DrawScoreSheet(CurrentPlayer);
        screen::EndDrawBatch();
    }
    BeginBatchOver({CombinationArea});
    ShowCombinationButtons(CurrentPlayer, true);
    screen::EndDrawBatch();
    spinStart = runtime::Ticks();
    for (int i = 0; i < DiceCount; ++i) {
        if (!ThrowFlags[i]) continue;
        StartRolling(static_cast<int16_t>(i), static_cast<int16_t>(i));
        SetDiceUsable(CurrentPlayer, true);
    }
}

// A person's dice land by themselves once they have spun long enough.
bool LandWhenSpunOut() {
    if (persist::Settings.manualStop || Current().computer || view.viewing) return false;
    if (!Usable(StopButton)) return false;
    if (runtime::Ticks() - spinStart < SpinBeforeLandingMs()) return false;
    OnStop();
    return true;
}

void OnStop() {
    ShowButton(NextSheetButton);
    ShowButton(PreviousSheetButton);
    persist::PlayerRecord& p = Current();
    p.rollsMade = static_cast<int16_t>(p.rollsMade + 1);
    p.rollsLeft = static_cast<int16_t>(p.rollsLeft - 1);
    DrawRollsLeft();
    bool thrown[DiceCount];
    for (int i = 0; i < DiceCount; ++i) thrown[i] = IsDieRolling(static_cast<int16_t>(i));
    if (p.computer && ComputerTurnHurried()) {
        StopRollingAtOnce();
    } else {
        StopRolling();
    }
    for (int i = 0; i < DiceCount; ++i) {
        if (thrown[i]) persist::CountLanding(CurrentPlayer, GetDieValue(static_cast<int16_t>(i)));
    }
    if (p.rollsLeft < 1) {
        screen::HideFormButton(StopButton);
    } else {
        BeginBatchOver({RollButton, StopButton});
        screen::HideFormButton(StopButton);
        ShowButton(RollButton);
        screen::EndDrawBatch();
    }
    SetScorePreview(!p.computer);
    SetSheetLit(true);
    BeginBatchOver({SheetArea, CombinationArea});
    DrawScoreSheet(CurrentPlayer);
    ShowCombinationButtons(CurrentPlayer, false);
    screen::EndDrawBatch();
    SetDiceUsable(CurrentPlayer, false);
    for (int i = 0; i < DiceCount; ++i) p.dice[i] = GetDieValue(static_cast<int16_t>(i));
    platform::TraceLine("landed %u", unsigned(CurrentPlayer));
    if (!p.computer) screens::ShowGuideNote(persist::GuideFirstRoll);
}

void OnCombination(uint16_t id) {
    runtime::ShowFocusOn(0);
    persist::PlayerRecord& p = Current();
    if (!p.computer) CountPersonEntry(id);
    int16_t score = CombinationScore(static_cast<int16_t>(id), p.rollsMade);
    p.scores[id - FirstCombination] = score;
    platform::TraceLine("score %u %u %d", unsigned(CurrentPlayer), unsigned(id), score);
    SetScorePreview(false);
    SetSheetLit(false);
    BeginBatchOver({SheetArea, CombinationArea});
    DrawScoreSheet(CurrentPlayer);
    ShowCombinationButtons(CurrentPlayer, true);
    screen::EndDrawBatch();
    // The list's total follows the sheet at once, not only at Next.
    DrawPlayersPanel(CurrentPlayer);
    UndoRecord.rollUsable = Usable(RollButton);
    UndoRecord.stopUsable = Usable(StopButton);
    UndoRecord.nextUsable = Usable(NextButton);
    UndoRecord.combinationId = static_cast<int16_t>(id);
    screen::HideFormButton(RollButton);
    ShowButton(NextButton);
    ShowButton(UndoButton);
    if (id == General && score > 0) {
        audio::PlaySound(82);
    } else {
        audio::PlaySound(score < 1 ? 80 : 81);
    }
    SaveProgressNow();
    if (!p.computer) screens::ShowGuideNote(persist::GuideFirstScore);
}

void OnUndo() {
    screen::BeginScreenBatch();
    if (!UndoRecord.rollUsable) screen::HideFormButton(RollButton);
    if (!UndoRecord.stopUsable) screen::HideFormButton(StopButton);
    if (!UndoRecord.nextUsable) screen::HideFormButton(NextButton);
    screen::HideFormButton(UndoButton);
    if (UndoRecord.rollUsable) ShowButton(RollButton);
    if (UndoRecord.stopUsable) ShowButton(StopButton);
    if (UndoRecord.nextUsable) ShowButton(NextButton);
    if (IsCombination(static_cast<uint16_t>(UndoRecord.combinationId))) {
        Current().scores[UndoRecord.combinationId - FirstCombination] = -1;
        persist::UndoSeatEntry(CurrentPlayer);
    }
    // The dice are back on offer.
    SetScorePreview(!Current().computer);
    SetSheetLit(true);
    DrawScoreSheet(CurrentPlayer);
    ShowCombinationButtons(CurrentPlayer, false);
    DrawPlayersPanel(CurrentPlayer);
    screen::EndScreenBatch();
    // Played by keys, the ring comes back on the row given back, to enter it or another.
    if (runtime::KeysInUse() && IsCombination(static_cast<uint16_t>(UndoRecord.combinationId)))
        runtime::ShowFocusOn(static_cast<uint16_t>(UndoRecord.combinationId));
    SaveProgressNow();
}

bool OnControlSelect(uint16_t id) {
    // A select queued before an earlier one was acted on may name a button that is gone
    // by now (Return entering the highlighted box after Space began the throw): the
    // phase it belonged to is over, so it does nothing.
    if (IsTableButton(id) && !Usable(id)) {
        platform::TraceLine("select %u refused", unsigned(id));
        return true;
    }
    switch (id) {
        case RollButton:
            OnRoll();
            return true;
        case StopButton:
            OnStop();
            return true;
        case UndoButton:
            OnUndo();
            return true;
        case NextButton:
            PassTurn();
            return true;
        case HintButton:
            ShowTableHint();
            return true;
        case NextSheetButton:
        case PreviousSheetButton:
            if (Current().computer) return false;
            if (id == NextSheetButton) {
                StepViewForward();
            } else {
                StepViewBack();
            }
            return true;
        default:
            if (IsCombination(id)) {
                OnCombination(id);
                return true;
            }
            return false;
    }
}

void StepView(int direction) {
    uint16_t start = ViewedPlayer < persist::SeatCount ? ViewedPlayer : CurrentPlayer;
    uint16_t seat = start;
    for (int i = 0; i < persist::SeatCount; ++i) {
        seat = static_cast<uint16_t>((seat + persist::SeatCount + direction) % persist::SeatCount);
        if (persist::Seats[seat].seatState == persist::SeatPlaying) break;
    }
    if (seat == start) return;
    ViewedPlayer = seat;
    DrawNameArea();
    if (ViewedPlayer == CurrentPlayer) {
        LeaveSheetView();
    } else {
        EnterSheetView();
    }
    BeginBatchOver({SheetArea});
    DrawScoreSheet(ViewedPlayer);
    screen::EndDrawBatch();
}

}  // namespace

void SlideDie(uint16_t id, uint8_t throwFlag) {
    bool ok = id >= FirstDieObject && id <= LastDieObject;
    runtime::ReportErrorIf(!ok, "Invalid dice button ID");
    if (!ok) return;
    int16_t position = static_cast<int16_t>(id - FirstDieObject);
    ThrowFlags[position] = throwFlag;
    int16_t target = throwFlag ? ThrowColumnX : KeepColumnX;
    int16_t divisor = SlideDivisor();
    runtime::Form* form = runtime::GetActiveForm();
    if (!form) return;
    runtime::Rect bounds = runtime::GetObjectBoundsById(form, id);
    if (bounds.x != target && Current().computer && ComputerTurnHurried()) {
        // Hurried: the die stands where it goes at once.
        EraseDie(position);
        bounds.x = target;
        runtime::SetObjectBoundsById(form, id, bounds);
        DrawDie(position);
        return;
    }
    if (bounds.x != target) audio::PlaySound(86);
    uint32_t lastStep = runtime::Ticks();
    while (bounds.x != target) {
        runtime::Delay(2);
        if (Current().computer && ComputerTurnHurried()) {
            // Hurried on the way: the die goes the rest at once.
            EraseDie(position);
            bounds.x = target;
            runtime::SetObjectBoundsById(form, id, bounds);
            DrawDie(position);
            break;
        }
        if (runtime::Ticks() - lastStep <= SlideStepMs) continue;
        lastStep = runtime::Ticks();
        int16_t move = SlideMove(static_cast<int16_t>(target - bounds.x), divisor);
        if (divisor > 1) --divisor;
        screen::BeginDrawBatch(
            SDL_Rect{SlideStripX, bounds.y, SlideStripWidth,
                     static_cast<Uint16>(bounds.height > 0 ? bounds.height : 0)});
        EraseDie(position);
        bounds.x = static_cast<int16_t>(bounds.x + move);
        runtime::SetObjectBoundsById(form, id, bounds);
        DrawDie(position);
        screen::EndDrawBatch();
    }
}

void SetDiceUsable(int seat, bool rolling) {
    const persist::PlayerRecord& p = persist::Seats[seat % persist::SeatCount];
    for (int i = 0; i < DiceCount; ++i) {
        uint16_t id = static_cast<uint16_t>(FirstDieObject + i);
        if (p.rollsMade == 0) {
            // The first throw of a turn is always of all five dice.
            SlideDie(id, 1);
            SetDieUsable(id, false);
        } else {
            SetDieUsable(id, !rolling);
        }
    }
}

void ShowCombinationButtons(int seat, bool hideAll) {
    const persist::PlayerRecord& p = persist::Seats[seat % persist::SeatCount];
    for (int i = 0; i < CombinationCount; ++i) {
        uint16_t id = static_cast<uint16_t>(FirstCombination + i);
        if (hideAll || p.rollsMade == 0 || p.scores[i] != -1) {
            screen::HideFormButton(id);
        } else {
            ShowButton(id);
        }
    }
}

void EnterSheetView() {
    if (view.viewing) return;
    // The hint is never part of the column kept under the cover.
    screen::HideFormButton(HintButton);
    for (int i = 0; i < 4; ++i) {
        view.playButtons[i] = Usable(PlayButtons[i]);
        screen::HideFormButton(PlayButtons[i]);
    }
    if (!view.column) {
        view.column = screen::CreateSurface(ButtonColumnWidth, ButtonColumnHeight);
        if (view.column) {
            screen::CopyFromTarget(view.column, ButtonColumnX, 0, ButtonColumnWidth,
                                   ButtonColumnHeight);
        }
    }
    screen::DrawBitmapById(SheetViewCover, ButtonColumnX, 0);
    for (int i = 0; i < CombinationCount; ++i) {
        view.combinations[i] = Usable(static_cast<uint16_t>(FirstCombination + i));
    }
    ShowCombinationButtons(CurrentPlayer, true);
    view.viewing = true;
}

void LeaveSheetView() {
    if (view.column) screen::BlitAt(view.column, ButtonColumnX, 0);
    screen::HideFormButton(HintButton);  // what lay under it; shown again when offered
    for (int i = 0; i < 4; ++i) ShowOrHide(PlayButtons[i], view.playButtons[i]);
    for (int i = 0; i < CombinationCount; ++i) {
        if (view.combinations[i]) ShowButton(static_cast<uint16_t>(FirstCombination + i));
    }
    view.viewing = false;
}

void StepViewForward() {
    StepView(1);
}

void StepViewBack() {
    StepView(-1);
}

void PassTurn() {
    persist::PlayerRecord& ending = Current();
    bool complete = true;
    for (int16_t s : ending.scores) complete = complete && s != -1;
    if (complete) {
        ending.seatState = persist::SeatFinished;
        screens::AddToHallOfFame(CurrentPlayer, static_cast<uint16_t>(PlayerTotal(CurrentPlayer)));
        if (!ending.computer && StrategyAvailable()) persist::CountCoachGame(CurrentPlayer);
        persist::CountFinishedGame(CurrentPlayer, PlayerTotal(CurrentPlayer),
                                   UpperTotals(CurrentPlayer).bonus != 0,
                                   ending.scores[General - FirstCombination] > 0);
        persist::SaveStatistics();
    }
    SetScorePreview(false);
    SetSheetLit(false);
    screen::HideFormButton(NextButton);
    screen::HideFormButton(UndoButton);
    ShowButton(RollButton);

    bool gameOver = true;
    for (int i = 0; i < persist::SeatCount; ++i) {
        CurrentPlayer = static_cast<uint16_t>((CurrentPlayer + 1) % persist::SeatCount);
        if (persist::Seats[CurrentPlayer].seatState == persist::SeatPlaying) {
            gameOver = false;
            break;
        }
    }
    ViewedPlayer = CurrentPlayer;
    DrawNameArea();
    // One hurry covers every computer seat up to the next person's turn.
    if (gameOver || !Current().computer) EndComputerHurry();
    FollowHurryWatch();

    if (gameOver) {
        GameInProgress = 0;
        platform::TraceLine("game over");
        DrawPlayersPanel(CurrentPlayer);
        ShowResults();
        DrawCoachReport();
        // The tap or key that ends the results does nothing else.
        runtime::WaitPenOrKey(0);
        runtime::FlushEvents();
        runtime::GotoForm(HallOfFameForm);
        return;
    }

    persist::PlayerRecord& next = Current();
    next.rollsLeft = static_cast<int16_t>(next.rollsLeft + 3);
    next.rollsMade = 0;
    platform::TraceLine("turn %u", unsigned(CurrentPlayer));
    BeginBatchOver({SheetArea, CombinationArea});
    ShowCombinationButtons(CurrentPlayer, true);
    DrawScoreSheet(CurrentPlayer);
    screen::EndDrawBatch();
    SetDiceUsable(CurrentPlayer, false);
    DrawPlayersPanel(CurrentPlayer);
    DrawRollsLeft();
}

namespace {
bool HandleTableEvent(runtime::Event& event);
}  // namespace

bool GameTableHandler(runtime::Event& event) {
    // The hint's marks go before the table acts on any input, and the Hint button follows
    // the turn after it.
    const bool input = event.kind == runtime::EvPenDown || event.kind == runtime::EvKeyDown ||
                       event.kind == runtime::EvControlEnter || event.kind == runtime::EvControlSelect ||
                       event.kind == runtime::EvFormExit;
    if (input) ClearTableHint();
    // Hint shares Undo's place: it is off the screen before the table shows anything
    // there (a pen-down leaves it, as the press it starts may be on Hint itself).
    if (input && event.kind != runtime::EvPenDown && Usable(HintButton)) screen::HideFormButton(HintButton);
    const bool handled = HandleTableEvent(event);
    if (input || event.kind == runtime::EvFormEnter) UpdateHintButton();
    // Between two events the table is whole: that is the game a save in the middle of the
    // next one (the display lost) takes, never a throw or a press half done.
    runtime::Form* form = runtime::GetActiveForm();
    if (event.kind != runtime::EvFormExit && form && form->id == GameTableForm &&
        !ComputerPressPending()) {
        persist::KeepGameSnapshot(LiveControls(), GameTableForm);
    }
    return handled;
}

namespace {

bool HandleTableEvent(runtime::Event& event) {
    // The guide's note goes at the next tap or key, which then acts as it would have.
    if (event.kind == runtime::EvPenDown || event.kind == runtime::EvKeyDown ||
        event.kind == runtime::EvFormExit)
        screens::HideGuideNote();
    switch (event.kind) {
        case runtime::EvNone:
            SpinDice();
            if (Current().computer) {
                // Chosen in the settings: the computer plays as if hurried, nothing animated.
                if (persist::Settings.computerAtOnce) HurryComputerTurn();
                return ComputerTurnStep();
            }
            return LandWhenSpunOut();
        case runtime::EvPenDown:
            return OnPenDown(event);
        case runtime::EvKeyDown:
            return OnKey(event);
        case runtime::EvControlEnter: {
            uint16_t id = event.data.control.controlId;
            if (!Current().computer && id >= FirstDieObject && id <= LastDieObject && Usable(id)) {
                KeepOrThrow(id);
                return true;
            }
            return false;
        }
        case runtime::EvControlSelect:
            ComputerPressTaken();
            return OnControlSelect(event.data.control.controlId);
        case runtime::EvFormEnter:
            OnFormEnter();
            return true;
        case runtime::EvFormExit:
            platform::SetWaitWatch(nullptr);
            OnFormExit();
            return false;
        default:
            return false;
    }
}

}  // namespace

}  // namespace game
