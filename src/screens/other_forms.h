// The screens that connect the game: intro, start screen, main menu, picture screen, help menu.
#pragma once

#include "runtime/event.h"

namespace screens {

constexpr uint16_t IntroForm = 1700;
constexpr uint16_t StartScreenForm = 1600;
constexpr uint16_t MainMenuForm = 1400;
constexpr uint16_t PictureScreenForm = 1100;
constexpr uint16_t HelpMenuForm = 1800;

bool IntroHandler(runtime::Event& event);
bool StartScreenHandler(runtime::Event& event);
bool MainMenuHandler(runtime::Event& event);
bool PictureScreenHandler(runtime::Event& event);
bool HelpMenuHandler(runtime::Event& event);

}  // namespace screens
