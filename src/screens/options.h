// The options form: game speed and sound volume, each on a slider of eight positions.
#pragma once

#include <cstdint>

#include "runtime/event.h"

namespace kit {
class Slider;
}

namespace screens {

// Game speed for each slider position; a speed s is shown at position s - 1.
extern const uint8_t SpeedSteps[8];

bool OptionsHandler(runtime::Event& event);

// The two sliders, null until the form first opens.
kit::Slider* SpeedSlider();
kit::Slider* VolumeSlider();

}  // namespace screens
