// The tips viewer: help text over the current screen, restored exactly when it closes.
#include "screens/tips.h"

#include <zlib.h>

#include <algorithm>
#include <string>

#include "kit/kit.h"
#include "kit/rich_text.h"
#include "kit/scroll_bar.h"
#include "platform/game_keys.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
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
// Our longest help page is a few kilobytes; anything near this is a damaged file.
constexpr uint32_t MaxTipsBytes = 1u << 20;

kit::RichText* gView = nullptr;
kit::ScrollBar* gBar = nullptr;

kit::Widget* Root() {
    if (runtime::RootWidget == nullptr) runtime::RootWidget = kit::CreateRootWidget();
    return runtime::RootWidget;
}

uint32_t ReadLength(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

bool HandleRepeatingButtons(runtime::Event& event) {
    if (screen::HandleBitmapControlEvent(UpButton, event, UpRest, UpPressed)) return true;
    return screen::HandleBitmapControlEvent(DownButton, event, DownRest, DownPressed);
}

}  // namespace

kit::RichText* TipsView() { return gView; }
kit::ScrollBar* TipsScrollBar() { return gBar; }

int TipsFileNumber(uint16_t helpId) {
    switch (helpId) {
        case 1000:
            return 25;
        case 1001:
            return 24;
        case 1600:
            return 23;
        case 1700:
            return 22;
        default:
            return 21;
    }
}

bool ParseTipsData(const uint8_t* data, size_t size, std::vector<char>* text) {
    text->clear();
    if (data == nullptr || size < 4) return false;
    uint32_t length = ReadLength(data);
    if (length > MaxTipsBytes) return false;
    size_t available = std::min<size_t>(length, size - 4);
    text->assign(data + 4, data + 4 + available);
    return true;
}

bool ReadTipsFile(const char* path, std::vector<char>* text) {
    text->clear();
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) return false;
    uint8_t lengthBytes[4];
    bool ok = gzread(file, lengthBytes, 4) == 4;
    uint32_t length = ok ? ReadLength(lengthBytes) : 0;
    ok = ok && length <= MaxTipsBytes;
    if (ok) {
        text->resize(length);
        size_t got = 0;
        while (got < length) {
            int n = gzread(file, text->data() + got, static_cast<unsigned>(length - got));
            if (n < 0) {
                ok = false;  // damaged stream
                break;
            }
            if (n == 0) break;  // a short file is read as far as it goes
            got += static_cast<size_t>(n);
        }
        text->resize(ok ? got : 0);
    }
    gzclose(file);
    if (!ok) text->clear();
    return ok;
}

void ScrollTipsView(kit::ScrollBar* bar) {
    if (gView == nullptr || bar == nullptr) return;
    int extent = gView->GetDocumentHeight(gView->Width()) - gView->Height() + 20;
    if (extent <= 20) return;
    unsigned range = static_cast<unsigned>(bar->Highest() - bar->Lowest());
    if (range == 0) return;
    unsigned step = static_cast<unsigned>(extent) / range;
    gView->SetOffset(static_cast<double>(step * static_cast<unsigned>(bar->GetValue())));
}

bool TipsHandler(runtime::Event& event) {
    switch (event.kind) {
        case runtime::EvPenDown:
        case runtime::EvControlEnter:
            return HandleRepeatingButtons(event);
        case runtime::EvControlRepeat:
            runtime::Delay(1000 / 16);
            HandleRepeatingButtons(event);
            return true;
        case runtime::EvKeyDown: {
            if (gBar == nullptr) return false;
            platform::GameKeyList keys = platform::GetDefaultKeys();
            if (event.data.key.keyCode == keys.up) {
                gBar->SetValue(std::max(gBar->GetValue() - 1, gBar->Lowest()));
            } else if (event.data.key.keyCode == keys.down) {
                gBar->SetValue(std::min(gBar->GetValue() + 1, gBar->Highest()));
            }
            return false;
        }
        default:
            return false;
    }
}

void LoadTipsWidgets(const char* text, size_t size) {
    kit::Widget* root = Root();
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
        gBar->SetRange(0, 40);
    } else {
        gBar->SetValue(0);
        gBar->Show();
    }
}

void ShowTips(uint16_t helpId) {
    SDL_Surface* saved = screen::CreateSurface(240, 320);
    if (saved != nullptr) screen::CopyFromTarget(saved, 0, 0, 240, 320);

    std::string path = runtime::DataFilePath(TipsFileNumber(helpId));
    kit::Widget* focus = kit::GetFocus();

    std::vector<kit::Widget*> hidden;
    kit::Widget* root = Root();
    for (kit::Widget* child : root->Children()) {
        if (child->IsVisible()) hidden.push_back(child);
    }
    for (kit::Widget* child : hidden) child->Hide();

    std::vector<char> text;
    ReadTipsFile(path.c_str(), &text);  // a missing or damaged text leaves the view empty

    LoadTipsWidgets(text.data(), text.size());
    text.clear();

    runtime::Form* previous =
        runtime::ActivateForm(runtime::OpenForm(TipsForm, CloseButton, CloseButton, CloseRest,
                                                ClosePressed));
    screen::BeginScreenBatch();
    runtime::DrawForm(0);
    screen::DrawTextInObject("Tips", TitleObject, screen::AlignCentre, 0);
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
