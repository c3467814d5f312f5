// The application shell: start-up, the main loop over the application form, and shutdown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/game_keys.h"
#include "runtime/event.h"

struct SDL_Surface;

namespace kit {
class Widget;
}

namespace runtime {

constexpr uint16_t ApplicationFormId = 2000;

// Install directory, ending with '/'; every data file is DataDir + its name.
constexpr size_t DataDirSize = 4096;
extern char DataDir[DataDirSize];

// The data file the game writes itself (the rolling sound); it lives in the player's
// folder (platform/user_dir.h), every other one in DataDir.
constexpr int GeneratedSoundFile = 89;

// DataDir + the number in two digits ("%s%02d"); the generated sound's own path.
std::string DataFilePath(int number);
void DataFilePath(char* buffer, size_t bufferSize, int number);
// DataDir + name.
std::string DataPath(const char* name);

extern bool QuitRequested;
extern uint16_t LastFormId;
extern platform::GameKeyList GameKeys;
extern int32_t FrameTime;
extern kit::Widget* RootWidget;
// The root widget, made now if start-up has not made it yet (forms run on their own in
// tests, where no start-up ran).
kit::Widget* EnsureRootWidget();
extern SDL_Surface* ScreenSurface;  // the display surface
extern SDL_Surface* WorkSurface;    // the 240 x 320 off-screen surface

// The program entry: start-up, main loop, shutdown; the exit status.
int RunApplication();

int StartApplication();
void RunMainLoop();
bool ApplicationHandler(Event& event);
void OpenApplicationForm(uint16_t formId);
// Opens, draws, runs and closes one form; its result, or 0 for an unknown id.
uint16_t RunFormById(uint16_t formId);

// The full-screen call with the hide-task-bar flag.
void ShowFullScreen();

// Reads the install directory from the registry store into DataDir; false when missing.
bool ReadDataDir();

}  // namespace runtime
