// The options form: sliders made once, speed steps, OK applies, Cancel changes nothing.
#include "screens/options.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "audio/volume.h"
#include "game/dice.h"
#include "kit/kit.h"
#include "kit/slider.h"
#include "persist/prefs.h"
#include "platform/wave_out.h"
#include "runtime/event_queue.h"

namespace {

runtime::Event Kind(uint32_t kind) {
    runtime::Event e{};
    e.kind = kind;
    return e;
}

runtime::Event Select(uint16_t id) {
    runtime::Event e = Kind(runtime::EvControlSelect);
    e.data.control.controlId = id;
    return e;
}

// The form goes to the main menu with GotoForm: an exit, then a goto 1400.
uint16_t DrainGoto() {
    uint16_t target = 0;
    for (int i = 0; i < 8; ++i) {
        runtime::Event e{};
        runtime::GetEvent(e);
        if (e.kind == runtime::EvGotoForm) target = e.data.form.formId;
    }
    return target;
}

uint32_t DeviceVolume() {
    uint32_t v = 0;
    platform::WaveOutGetVolume(0, &v);
    return v;
}

class Options : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SDL_Init(SDL_INIT_VIDEO); }
    void Run(runtime::Event e) { EXPECT_FALSE(screens::OptionsHandler(e)); }
};

// Each position of the speed slider, confirmed with OK, stores its speed and sets the
// dice's frame delay from it; reopened, the slider shows the position of that speed.
TEST_F(Options, EachSpeedPositionStoresItsSpeed) {
    kit::CreateRootWidget();
    struct Step {
        int position;
        uint8_t speed;
        uint32_t delay;  // two frames of 1000 / 30 ms, divided by the speed
        int reopened;    // the slider's position when the form opens again
    };
    const Step steps[] = {{0, 2, 33, 1}, {1, 2, 33, 1}, {2, 3, 22, 2}, {3, 4, 16, 3},
                          {4, 5, 13, 4}, {5, 6, 11, 5}, {6, 7, 9, 6},  {7, 8, 8, 7}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.position);
        persist::Prefs.GameSpeed = 5;
        Run(Kind(runtime::EvFormEnter));
        ASSERT_NE(screens::SpeedSlider(), nullptr);
        screens::SpeedSlider()->SetValue(step.position);
        Run(Select(1513));
        EXPECT_EQ(DrainGoto(), 1400);
        EXPECT_EQ(persist::Prefs.GameSpeed, step.speed);
        EXPECT_EQ(game::GetFrameDelay(), step.delay);
        Run(Kind(runtime::EvFormExit));
        Run(Kind(runtime::EvFormEnter));
        EXPECT_EQ(screens::SpeedSlider()->GetValue(), step.reopened);
        Run(Kind(runtime::EvFormExit));
    }
}

TEST_F(Options, VisitsOkAndCancel) {
    kit::CreateRootWidget();
    persist::Prefs.GameSpeed = 2;
    persist::Prefs.VolumeLevel = 3;

    // first visit with the defaults
    Run(Kind(runtime::EvFormEnter));
    kit::Slider* speed = screens::SpeedSlider();
    kit::Slider* volume = screens::VolumeSlider();
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(speed->GetValue(), 1);
    EXPECT_EQ(volume->GetValue(), 3);
    EXPECT_EQ(speed->X(), 87);
    EXPECT_EQ(speed->Y(), 147);
    EXPECT_EQ(volume->Y(), 193);
    EXPECT_EQ(speed->Width(), 64);
    EXPECT_EQ(speed->Height(), 14);
    EXPECT_EQ(speed->Highest(), 7);

    // speed slider to 0 and volume to 6, OK: speed 2, frame delay 33, level 6 applied
    speed->SetValue(0);
    volume->SetValue(6);
    Run(Select(1513));
    EXPECT_EQ(persist::Prefs.GameSpeed, 2);
    EXPECT_EQ(persist::Prefs.VolumeLevel, 6);
    EXPECT_EQ(game::GetFrameDelay(), 33u);
    EXPECT_EQ(DrainGoto(), 1400);
    uint32_t applied = DeviceVolume();
    Run(Kind(runtime::EvFormExit));
    EXPECT_FALSE(speed->IsVisible());
    EXPECT_FALSE(volume->IsVisible());

    // second visit: the same sliders, showing what OK stored
    Run(Kind(runtime::EvFormEnter));
    EXPECT_EQ(screens::SpeedSlider(), speed);
    EXPECT_EQ(screens::VolumeSlider(), volume);
    EXPECT_TRUE(speed->IsVisible());
    EXPECT_EQ(speed->GetValue(), 1);
    EXPECT_EQ(volume->GetValue(), 6);

    // Cancel after moving: nothing changes
    speed->SetValue(7);
    volume->SetValue(0);
    Run(Select(1514));
    EXPECT_EQ(DrainGoto(), 1400);
    EXPECT_EQ(persist::Prefs.GameSpeed, 2);
    EXPECT_EQ(persist::Prefs.VolumeLevel, 6);
    EXPECT_EQ(DeviceVolume(), applied);
    Run(Kind(runtime::EvFormExit));

    // the fastest speed: delay 66 / 8
    Run(Kind(runtime::EvFormEnter));
    speed->SetValue(7);
    Run(Select(1511));  // the panel heading does nothing
    EXPECT_EQ(persist::Prefs.GameSpeed, 2);
    Run(Select(1513));
    DrainGoto();
    EXPECT_EQ(persist::Prefs.GameSpeed, 8);
    EXPECT_EQ(game::GetFrameDelay(), 8u);
    Run(Kind(runtime::EvFormExit));
}

}  // namespace
