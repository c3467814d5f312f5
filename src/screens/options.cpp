// The options form: the dice and computer switches, game speed and volume sliders,
// applied on OK.
#include "screens/options.h"

#include <algorithm>
#include <vector>

#include "audio/volume.h"
#include "game/dice.h"
#include "kit/kit.h"
#include "kit/slider.h"
#include "persist/prefs.h"
#include "persist/settings.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/key_focus.h"
#include "runtime/shell.h"
#include "screen/bitmaps.h"
#include "screen/draw.h"

namespace screens {
namespace {

constexpr uint16_t MainMenuForm = 1400;
constexpr uint16_t PictureObject = 1501;
constexpr uint16_t OkButton = 1513;
constexpr uint16_t CancelButton = 1514;
constexpr uint16_t PictureBitmap = 2150;
// 2 x (1000 / 30): the frame delay at speed 1.
constexpr uint32_t BaseFrameDelay = 66;

constexpr uint16_t SpeedPlace = 1502;
constexpr uint16_t VolumePlace = 1503;
constexpr uint16_t AutoStopSwitch = 1504;
constexpr uint16_t AtOnceSwitch = 1505;

// What the switches show until OK takes it (Cancel leaves the settings as they were).
persist::DesktopSettings shown;

bool IsSwitch(uint16_t id) {
    return id == AutoStopSwitch || id == AtOnceSwitch;
}

// The first switch shows the opposite of its setting: it is on when manualStop is false.
bool SwitchOn(uint16_t id) {
    return id == AutoStopSwitch ? !shown.manualStop : shown.computerAtOnce;
}

// A box of 12 pixels at the left of the switch's row, a dark square in it when on.
void DrawSwitch(uint16_t id) {
    runtime::Form* form = runtime::GetActiveForm();
    if (form == nullptr) return;
    const runtime::Rect at = runtime::GetObjectBoundsById(form, id);
    const int16_t x = static_cast<int16_t>(at.x + 2);
    // Centres the box in the row: a row 20 high puts it 4 pixels down.
    const int16_t y = static_cast<int16_t>(at.y + (at.height - 12) / 2);
    screen::BeginDrawBatch(SDL_Rect{x, y, 12, 12});
    screen::SetFillColour(screen::MakePackedColour(110, 62, 30));
    screen::FillRectangle(SDL_Rect{x, y, 12, 12});
    screen::SetFillColour(screen::MakePackedColour(255, 250, 238));
    // Leaves a border of one pixel. This light fill is painted in both states, which is what
    // removes the dark square when a switch goes off.
    screen::FillRectangle(SDL_Rect{static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), 10, 10});
    if (SwitchOn(id)) {
        screen::SetFillColour(screen::MakePackedColour(60, 40, 20));
        screen::FillRectangle(SDL_Rect{static_cast<int16_t>(x + 3), static_cast<int16_t>(y + 3), 6, 6});
    }
    screen::EndDrawBatch();
}

// Changes only the copy in shown; the settings themselves wait for OK.
void FlipSwitch(uint16_t id) {
    if (id == AutoStopSwitch) shown.manualStop = !shown.manualStop;
    if (id == AtOnceSwitch) shown.computerAtOnce = !shown.computerAtOnce;
    DrawSwitch(id);
}

// Both sliders are created the first time the form opens, then hidden and shown again, so they are
// null until then.
kit::Slider* gSpeedSlider = nullptr;
kit::Slider* gVolumeSlider = nullptr;

// Null means that the focus is not on a slider, or that the slider has not been created yet.
kit::Slider* SliderAt(uint16_t place) {
    if (place == SpeedPlace) return gSpeedSlider;
    if (place == VolumePlace) return gVolumeSlider;
    return nullptr;
}

// The sliders take the focus ring too: Left and Right then move the slider, the other
// arrows and Tab the ring, over the sliders, OK, Cancel and the help button.
bool OnKey(const runtime::Event& event) {
    const uint16_t key = event.data.key.keyCode;
    const uint16_t focused = runtime::ShownFocus();
    kit::Slider* slider = SliderAt(focused);
    if (slider && (key == runtime::KeyLeft || key == runtime::KeyRight)) {
        // Moves one step and stops at either end. The key counts as handled even there, so the
        // ring does not jump off the slider.
        slider->SetValue(std::clamp(slider->GetValue() + (key == runtime::KeyRight ? 1 : -1),
                                    slider->Lowest(), slider->Highest()));
        return true;
    }
    int direction = 0;
    if (key == runtime::KeyTab) {
        direction = (event.data.key.modifiers & runtime::KeyModShift) ? -1 : 1;
    } else if (key == runtime::KeyDown || key == runtime::KeyRight) {
        // Right gets here only when no slider has the focus, as the branch above has already taken
        // it otherwise. The same holds for Left below.
        direction = 1;
    } else if (key == runtime::KeyUp || key == runtime::KeyLeft) {
        direction = -1;
    } else {
        if (IsSwitch(focused) && (key == runtime::KeyReturn || key == runtime::KeySpace)) {
            FlipSwitch(focused);
            return true;
        }
        // A slider has nothing to press; Escape, F1 and the buttons' keys are the form's.
        return slider && (key == runtime::KeyReturn || key == runtime::KeySpace);
    }
    // The order in which the ring travels. The help button joins at the end only if the form has
    // one that is usable now.
    std::vector<uint16_t> order = {AutoStopSwitch, AtOnceSwitch, SpeedPlace,
                                   VolumePlace,    OkButton,     CancelButton};
    const runtime::FormLevel* level = runtime::TopFormLevel();
    if (level && level->helpObjectId && runtime::IsActiveObjectUsable(level->helpObjectId)) {
        order.push_back(level->helpObjectId);
    }
    auto at = std::find(order.begin(), order.end(), focused);
    // With the focus outside this list, either direction starts at the first switch.
    if (at == order.end()) {
        runtime::ShowFocusOn(order.front());
        return true;
    }
    const long count = long(order.size());
    // Adding count keeps the value from going negative before the remainder is taken. With 7
    // stops, back from the first is (0 - 1 + 7) % 7 = 6, the last; forward from the last is (6 + 1
    // + 7) % 7 = 0.
    runtime::ShowFocusOn(order[size_t(((at - order.begin()) + direction + count) % count)]);
    return true;
}

// Takes the pointer by reference, so the slider created here is kept for the next visit. The value
// is set on each visit, which discards a position left behind by Cancel.
void Prepare(kit::Slider*& slider, int y, int value) {
    if (slider == nullptr) {
        slider = new kit::Slider(runtime::EnsureRootWidget(), 87, y, 64, 14);
        slider->SetRange(0, 7);
        slider->SetValue(value);
    } else {
        slider->SetValue(value);
        slider->Show();
    }
}

}  // namespace

// Game speed for each slider position. Positions 0 and 1 both give 2, and a saved speed s is shown
// at position s - 1, so speed 4 stands at 3 and reads back as 4. No entry may be 0, because OK
// divides by it.
const uint8_t SpeedSteps[8] = {2, 2, 3, 4, 5, 6, 7, 8};

kit::Slider* SpeedSlider() {
    return gSpeedSlider;
}
kit::Slider* VolumeSlider() {
    return gVolumeSlider;
}

bool OptionsHandler(runtime::Event& event) {
    switch (event.kind) {
        case runtime::EvFormEnter: {
            Prepare(gSpeedSlider, 147, persist::Prefs.GameSpeed - 1);
            Prepare(gVolumeSlider, 193, persist::Prefs.VolumeLevel);
            // The sliders' and switches' places carry the focus ring.
            for (uint16_t place : {SpeedPlace, VolumePlace, AutoStopSwitch, AtOnceSwitch}) {
                runtime::SetObjectUsable(runtime::GetActiveObjectRecord(place), 1);
            }
            runtime::Form* form = runtime::GetActiveForm();
            if (form != nullptr) {
                runtime::Rect at = runtime::GetObjectBoundsById(form, PictureObject);
                screen::DrawBitmapById(PictureBitmap, at.x, at.y, nullptr, nullptr, true);
            }
            // Must precede the two DrawSwitch calls, which read shown. It also drops changes left
            // from a visit that ended with Cancel.
            shown = persist::Settings;
            DrawSwitch(AutoStopSwitch);
            DrawSwitch(AtOnceSwitch);
            break;
        }
        case runtime::EvPenDown: {
            runtime::Form* form = runtime::GetActiveForm();
            if (form == nullptr) break;
            for (uint16_t id : {AutoStopSwitch, AtOnceSwitch}) {
                // The switch's whole object takes the tap, not just the small box.
                if (runtime::PointInRect(event.x, event.y, runtime::GetObjectBoundsById(form, id))) {
                    FlipSwitch(id);
                    return true;
                }
            }
            break;
        }
        case runtime::EvFormExit:
            // The sliders are only hidden; the pointers stay valid for the next entry.
            if (gSpeedSlider != nullptr) gSpeedSlider->Hide();
            if (gVolumeSlider != nullptr) gVolumeSlider->Hide();
            break;
        case runtime::EvKeyDown:
            return OnKey(event);
        case runtime::EvControlSelect:
            if (event.data.control.controlId == OkButton) {
                if (gVolumeSlider != nullptr) {
                    persist::Prefs.VolumeLevel = static_cast<uint16_t>(gVolumeSlider->GetValue());
                    audio::ApplyVolumeLevel(persist::Prefs.VolumeLevel);
                }
                if (gSpeedSlider != nullptr) {
                    // The mask keeps the index within the eight entries.
                    persist::Prefs.GameSpeed = SpeedSteps[gSpeedSlider->GetValue() & 7];
                    // Whole-number division: speed 2 gives a delay of 33, speed 4 gives 16 and
                    // speed 8 gives 8.
                    game::SetFrameDelay(BaseFrameDelay / persist::Prefs.GameSpeed);
                }
                // The settings are saved only when a switch really differs from them.
                if (shown.manualStop != persist::Settings.manualStop ||
                    shown.computerAtOnce != persist::Settings.computerAtOnce) {
                    persist::Settings.manualStop = shown.manualStop;
                    persist::Settings.computerAtOnce = shown.computerAtOnce;
                    persist::SaveSettings();
                }
                persist::SaveProgress(0);
                runtime::GotoForm(MainMenuForm);
            } else if (event.data.control.controlId == CancelButton) {
                // Nothing has to be undone: the sliders and shown have not been copied anywhere,
                // and the next entry sets them afresh.
                runtime::GotoForm(MainMenuForm);
            }
            break;
        default:
            break;
    }
    return false;
}

}  // namespace screens
