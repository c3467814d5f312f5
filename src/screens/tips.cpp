// The tips viewer: help text over the current screen, restored exactly when it closes.
#include "screens/tips.h"

#include <algorithm>
#include <string>

#include "kit/kit.h"
#include "kit/rich_text.h"
#include "kit/scroll_bar.h"
#include "platform/game_keys.h"
#include "platform/trace.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/key_focus.h"
#include "runtime/shell.h"
#include "screen/controls.h"
#include "screen/draw.h"
#include "screen/text.h"

namespace screens {
namespace {

constexpr uint16_t TipsForm = 5900;
constexpr uint16_t TitleObject = 5903;
constexpr uint16_t CloseButton = 5904;
constexpr uint16_t UpButton = 5905;
constexpr uint16_t DownButton = 5906;
constexpr uint16_t CloseRest = 2039;
constexpr uint16_t ClosePressed = 2040;
constexpr uint16_t UpRest = 2043;
constexpr uint16_t UpPressed = 2044;
constexpr uint16_t DownRest = 2041;
constexpr uint16_t DownPressed = 2042;
constexpr int DefaultLineHeight = 14;  // a text without two lines
// A held arrow repeats after this long, then every RepeatStepMs: a click moves one line.
constexpr uint32_t RepeatDelayMs = 400;
constexpr uint32_t RepeatStepMs = 1000 / 16;
constexpr uint16_t KeyPageUp = 280, KeyPageDown = 281, KeyHome = 278, KeyEnd = 279;

kit::RichText* gView = nullptr;
kit::ScrollBar* gBar = nullptr;

uint32_t lastRepeat = 0;
uint32_t pressStart = 0;
int pageSteps = 1;  // the lines of a page, less one that stays in view

void MoveBy(int steps) {
    if (gBar == nullptr) return;
    gBar->SetValue(std::clamp(gBar->GetValue() + steps, gBar->Lowest(), gBar->Highest()));
}

bool HandleRepeatingButtons(runtime::Event& event) {
    if (screen::HandleBitmapControlEvent(UpButton, event, UpRest, UpPressed)) return true;
    return screen::HandleBitmapControlEvent(DownButton, event, DownRest, DownPressed);
}

}  // namespace

kit::RichText* TipsView() {
    return gView;
}
kit::ScrollBar* TipsScrollBar() {
    return gBar;
}

int TipsFileNumber(uint16_t helpId) {
    switch (helpId) {
        case 1000:  // the help menu: the rules
            return 25;
        case 1001:  // the help menu: how to play
            return 24;
        case 1200:  // the player setup
            return 26;
        case 1300:  // the hall of fame
            return 22;
        case 1500:  // the options
            return 71;
        case 1050:  // the game table
            return 72;
        case 1900:  // the statistics
            return 73;
        case 1600:  // the start screen
            return 23;
        default:  // the main menu, and any screen without a text of its own
            return 21;
    }
}

void ScrollTipsView(kit::ScrollBar* bar) {
    if (gView == nullptr || bar == nullptr) return;
    int extent = gView->GetDocumentHeight(gView->Width()) - gView->Height() + 20;
    if (extent <= 20) return;
    unsigned range = static_cast<unsigned>(bar->Highest() - bar->Lowest());
    if (range == 0) return;
    // Steps as equal as whole pixels allow, the last one ending at the end of the text.
    const unsigned value = static_cast<unsigned>(bar->GetValue() - bar->Lowest());
    gView->SetOffset(static_cast<double>(static_cast<unsigned>(extent) * value / range));
}

bool TipsHandler(runtime::Event& event) {
    switch (event.kind) {
        case runtime::EvPenDown:
        case runtime::EvControlEnter:
            return HandleRepeatingButtons(event);
        case runtime::EvControlRepeat:
        {
            // The press moves the text a line; held past RepeatDelayMs, each repeat moves
            // it another. A click is one line.
            const uint32_t now = runtime::Ticks();
            if (now - lastRepeat > RepeatStepMs * 2) pressStart = now;
            if (pressStart == now || now - pressStart >= RepeatDelayMs) {
                if (event.data.control.controlId == UpButton) MoveBy(-1);
                if (event.data.control.controlId == DownButton) MoveBy(1);
            }
            runtime::Delay(RepeatStepMs);
            lastRepeat = runtime::Ticks();
            HandleRepeatingButtons(event);
            return true;
        }
        case runtime::EvKeyDown: {
            if (gBar == nullptr) return false;
            platform::GameKeyList keys = platform::GetDefaultKeys();
            // The game keys scroll a line, Page Up / Down a page, Home / End to either
            // end; the others are left to the focus ring and Escape.
            const uint16_t key = event.data.key.keyCode;
            if (key == keys.up || key == keys.down) {
                MoveBy(key == keys.up ? -1 : 1);
                return true;
            }
            if (key == KeyPageUp || key == KeyPageDown) {
                MoveBy(key == KeyPageUp ? -pageSteps : pageSteps);
                return true;
            }
            if (key == KeyHome || key == KeyEnd) {
                gBar->SetValue(key == KeyHome ? gBar->Lowest() : gBar->Highest());
                return true;
            }
            if (event.data.key.keyCode == runtime::KeyEscape) return runtime::PressFormButton(CloseButton);
            return false;
        }
        default:
            return false;
    }
}

// The height of a line of the document's body text: the most common distance between
// the tops of successive lines of its layout.
int LineHeight(kit::RichText* view) {
    const kit::RichText::Layout& layout = view->LayOut(view->Width());
    std::vector<int> gaps;
    for (size_t i = 1; i < layout.pieces.size(); ++i) {
        const int gap = layout.pieces[i].y - layout.pieces[i - 1].y;
        if (gap > 0) gaps.push_back(gap);
    }
    if (gaps.empty()) return DefaultLineHeight;
    std::sort(gaps.begin(), gaps.end());
    int best = gaps[0], bestCount = 0;
    for (size_t i = 0; i < gaps.size();) {
        size_t j = i;
        while (j < gaps.size() && gaps[j] == gaps[i]) ++j;
        if (int(j - i) > bestCount) {
            best = gaps[i];
            bestCount = int(j - i);
        }
        i = j;
    }
    return best;
}

// One step of the scroll bar for each line that the text can move, so that the arrows
// and the keys move it a line at a time; a text that fits has none, its thumb stays.
int ScrollSteps(kit::RichText* view) {
    const int extent = view->GetDocumentHeight(view->Width()) - view->Height() + 20;
    if (extent <= 20) return 0;
    const int line = std::max(1, LineHeight(view));
    return std::max(1, (extent + line - 1) / line);
}

void LoadTipsWidgets(const char* text, size_t size) {
    kit::Widget* root = runtime::EnsureRootWidget();
    if (gView == nullptr) {
        gView = new kit::RichText(root, 10, 30, 200, 260);
    } else {
        gView->Show();
    }
    gView->SetBackgroundColour(kit::Colour{255, 255, 255, 255});
    gView->LoadRtf(text, size);

    if (gBar == nullptr) {
        gBar = new kit::ScrollBar(root, 215, 30, 18, 260);
        gBar->ConnectValueChanged(&ScrollTipsView);
        gBar->SetRange(0, ScrollSteps(gView));
        gView->SetScroller(gBar);
        pageSteps = std::max(1, gView->Height() / std::max(1, LineHeight(gView)) - 1);
        gBar->SetPageStep(pageSteps);
    } else {
        gBar->SetValue(0);
        gBar->SetRange(0, ScrollSteps(gView));
        pageSteps = std::max(1, gView->Height() / std::max(1, LineHeight(gView)) - 1);
        gBar->SetPageStep(pageSteps);
        gBar->Show();
    }
}

void ShowTips(uint16_t helpId) {
    SDL_Surface* saved = screen::CreateSurface(240, 320);
    if (saved != nullptr) screen::CopyFromTarget(saved, 0, 0, 240, 320);

    const int file = TipsFileNumber(helpId);
    platform::TraceLine("tips %u %02d", unsigned(helpId), file);
    std::string path = runtime::DataFilePath(file);
    kit::Widget* focus = kit::GetFocus();

    std::vector<kit::Widget*> hidden;
    kit::Widget* root = runtime::EnsureRootWidget();
    for (kit::Widget* child : root->Children()) {
        if (child->IsVisible()) hidden.push_back(child);
    }
    for (kit::Widget* child : hidden) child->Hide();

    std::vector<char> text;
    ReadTipsFile(path.c_str(), &text);  // a missing or damaged text leaves the view empty

    LoadTipsWidgets(text.data(), text.size());
    text.clear();

    runtime::Form* previous = runtime::ActivateForm(
        runtime::OpenForm(TipsForm, CloseButton, CloseButton, CloseRest, ClosePressed));
    screen::BeginScreenBatch();
    runtime::DrawForm(0);
    screen::DrawTextInObject("Tips", TitleObject, screen::AlignCentre, 0);
    // The arrows are not buttons of the form's range, so the form does not draw them.
    screen::DrawControlBitmap(runtime::GetActiveObjectRecord(UpButton), false, UpRest, UpPressed);
    screen::DrawControlBitmap(runtime::GetActiveObjectRecord(DownButton), false, DownRest,
                              DownPressed);
    screen::EndScreenBatch();

    int32_t delay = screen::SetAutoSelectDelay(-1);
    runtime::RunForm(&TipsHandler);
    screen::SetAutoSelectDelay(delay);

    runtime::CloseForm(previous);

    if (saved != nullptr) {
        screen::BlitSized(saved, 0, 0, 240, 320);
        SDL_FreeSurface(saved);
    }

    gBar->Hide();
    gView->Hide();
    for (kit::Widget* widget : hidden) widget->Show();
    kit::SetFocus(focus);
}

void ShowTipsSkinned(uint16_t helpId) {
    screen::Skin kept;
    screen::GetSkin(&kept);
    screen::SetSkin(screen::AlertSkin);
    ShowTips(helpId);
    screen::SetSkin(kept);
}

}  // namespace screens
