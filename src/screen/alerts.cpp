// Alerts: form 9000 built for the message, run under the alert skin over a saved copy
// of the screen, which is put back when the alert is answered.
#include "screen/alerts.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/trace.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/controls.h"
#include "screen/draw.h"
#include "screen/smooth_text.h"
#include "screen/text.h"

namespace screen {

namespace {
constexpr int MessagePixels = 11;
constexpr int MessageLineHeight = 13;
}  // namespace

namespace {

struct AlertTexts {
    uint16_t id;
    AlertInfo info;
    // Title, message placeholder, then the button labels, each zero-terminated.
    char block[100];
};

const AlertTexts alerts[] = {
    {1000, {3, 0, 1, 0}, "error \0 123 \0OK "},
    {1100, {3, 0, 1, 0}, "error \0 123 \0OK "},
    {1200, {1, 0, 2, 0}, "WARNING \0 123 \0YES\0CANCEL"},
};

constexpr uint16_t IconByType[] = {2023, 2021, 2024, 2022};
constexpr int IconHeight = 30;

char messageBuffer[AlertMessageSize] = {};

// Unknown ids are shown as the plain error alert.
const AlertTexts& TextsFor(uint16_t alertId) {
    for (const AlertTexts& texts : alerts) {
        if (texts.id == alertId) return texts;
    }
    return alerts[0];
}

// String number n of a block (0 title, 1 placeholder, 2.. labels).
const char* BlockString(const AlertTexts& texts, int n) {
    const char* p = texts.block;
    const char* end = texts.block + sizeof texts.block;
    for (int i = 0; i < n && p < end; ++i) p += strnlen(p, size_t(end - p)) + 1;
    return p < end ? p : "";
}

int RoundUpEven(int value) {
    return value + (value & 1);
}

}  // namespace

const char* AlertMessageBuffer() {
    return messageBuffer;
}

runtime::Form* BuildAlertForm(uint16_t alertId, const char* message, uint16_t* type) {
    const AlertTexts& texts = TextsFor(alertId);
    memset(messageBuffer, 0, sizeof messageBuffer);
    strcpy(messageBuffer, "(Char*)MemHandleLock(msgHandle)");
    // Longer messages are cut to what the buffer holds.
    const size_t length = message ? strnlen(message, AlertMessageSize - 1) : 0;
    if (message) memcpy(messageBuffer, message, length);
    messageBuffer[length] = 0;

    const int textWidth = RoundUpEven(240 - 90);
    // The message in the smooth font of the rest of the game, wrapped to the field (the
    // bitmap font while no smooth one is loaded).
    const bool smooth = SmoothTextWidth("W", MessagePixels) > 0;
    const int lineHeight = smooth ? MessageLineHeight : FontHeight() + 1;
    const int lines =
        smooth ? std::max<int>(1, int(WrapSmoothText(messageBuffer, textWidth, MessagePixels).size()))
               : CountLines(messageBuffer, uint16_t(textWidth));
    int textHeight = lines * lineHeight;
    if (textHeight <= 2 * lineHeight) textHeight = 2 * lineHeight;
    textHeight = RoundUpEven(textHeight);
    const int m = textHeight + 100;

    runtime::Form* form = runtime::NewForm(
        AlertFormId, BlockString(texts, 0), 0, int16_t(320 - m), 240, int16_t(m),
        uint16_t(AlertFirstButtonId + texts.info.defaultButton), texts.info.helpId, 0);
    if (!form) return nullptr;
    // Form 9000 is made once and reused; each alert brings its own title and answers.
    const char* title = BlockString(texts, 0);
    if (!form->title) form->title = static_cast<char*>(calloc(runtime::TextBufferSize, 1));
    if (form->title) {
        const size_t n = strnlen(title, runtime::TextBufferSize - 1);
        memcpy(form->title, title, n);
        form->title[n] = 0;
    }
    form->defaultResult = uint16_t(AlertFirstButtonId + texts.info.defaultButton);
    form->helpId = texts.info.helpId;
    runtime::AddFieldObject(form, AlertMessageId, 70, int16_t(m / 2 - textHeight / 2),
                            int16_t(textWidth), int16_t(textHeight));
    // The answers in a row centred on the bottom bar, a gap apart.
    constexpr int ButtonGap = 12;
    constexpr int MaxButtons = 8;
    runtime::ControlRecord* buttons[MaxButtons] = {};
    int count = 0, rowWidth = 0;
    for (int i = 0; i < texts.info.buttonCount && count < MaxButtons; ++i) {
        runtime::ControlRecord* button = runtime::AddControlObject(
            form, uint16_t(AlertFirstButtonId + i), 0, BlockString(texts, 2 + i), 0,
            int16_t(m - 22), 0, TextButtonHeight);
        if (!button) break;
        SizeTextButton(form, button);
        rowWidth += button->width + (count > 0 ? ButtonGap : 0);
        buttons[count++] = button;
    }
    int x = std::max(4, (240 - rowWidth) / 2);
    for (int i = 0; i < count; ++i) {
        buttons[i]->x = int16_t(x);
        x += buttons[i]->width + ButtonGap;
    }
    if (type) *type = texts.info.type;
    return form;
}

uint16_t ShowAlert(uint16_t alertId, const char* message, const char*, const char*) {
    platform::TraceLine("alert %u", unsigned(alertId));
    Skin kept = {};
    GetSkin(&kept);
    SetSkin(AlertSkin);

    SDL_Surface* savedScreen = CreateSurface(240, 320);
    CopyFromTarget(savedScreen, 0, 0, 240, 320);

    uint16_t type = 0;
    runtime::Form* form = BuildAlertForm(alertId, message, &type);
    uint16_t result = AlertFirstButtonId;
    if (form) {
        runtime::OpenPlainForm(form);
        runtime::Form* previous = runtime::ActivateForm(form);
        BeginScreenBatch();
        runtime::DrawForm(0);
        DrawBitmapById(IconByType[type & 3], 20, int16_t((form->height - IconHeight) / 2), nullptr,
                       nullptr, false);
        const runtime::Rect field = runtime::GetObjectBoundsById(form, AlertMessageId);
        if (SmoothTextWidth("W", MessagePixels) > 0) {
            int16_t y = field.y;
            for (const std::string& line : WrapSmoothText(messageBuffer, field.width, MessagePixels)) {
                DrawSmoothText(line.c_str(), field.x, y, MessagePixels, false, Ink{30, 22, 12});
                y = int16_t(y + MessageLineHeight);
            }
        } else {
            DrawTextInObject(messageBuffer, AlertMessageId, 1, 1);
        }
        EndScreenBatch();
        result = runtime::RunForm(nullptr);
        runtime::CloseForm(previous);
    }

    BlitSized(savedScreen, 0, 0, 240, 320);
    if (savedScreen) SDL_FreeSurface(savedScreen);
    SetSkin(kept);
    return uint16_t(result - AlertFirstButtonId);
}

}  // namespace screen
