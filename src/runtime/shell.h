// The application shell: start-up, the main loop over the application form, and shutdown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/game_keys.h"
#include "runtime/event.h"
#include "runtime/form.h"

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

// One form the shell can run by its id: the object ids of its buttons and bitmaps, the
// bitmap it is drawn on and its handler.
struct FormEntry {
    uint16_t formId;
    uint16_t firstButton;
    uint16_t lastButton;
    uint16_t firstBitmap;
    uint16_t lastBitmap;
    uint16_t background;
    FormHandler handler;
    uint16_t backButton = 0;   // what Escape presses: the screen's way back
    uint16_t enterButton = 0;  // what Return presses while no button has the focus ring
};

// What the game hands the shell before it starts: the forms it can run and the game's own
// steps of start-up and shutdown. The shell knows no screen of the game but through this.
struct Application {
    std::span<const FormEntry> forms;
    void (*load)() = nullptr;         // start-up: the dice, the player's files, the speed
    void (*soundsReady)() = nullptr;  // the sound streamer and the samples are up
    // Shutdown: the player's files are written; false when they could not be.
    bool (*saveOnExit)() = nullptr;
    void (*showTips)(uint16_t helpId) = nullptr;  // a form's help button was tapped
};

// Installs what the game hands over; RunApplication and the forms use it from then on.
void InstallApplication(const Application& application);
const Application& InstalledApplication();

// The program entry: installs the application, then start-up, main loop, shutdown; the
// exit status.
int RunApplication(const Application& application);

int StartApplication();
// True while this copy holds the single-instance lock (from start-up to after the save).
bool HoldsInstanceLock();
void RunMainLoop();
bool ApplicationHandler(Event& event);
void OpenApplicationForm(uint16_t formId);
// Opens, draws, runs and closes one form; its result, or 0 for an unknown id.
uint16_t RunFormById(uint16_t formId);

// Where the handheld went full screen and hid its task bar: does nothing here. A
// desktop has no task bar of ours; window or full screen is the display's choice
// (platform/window.h: the store's FullScreen, F11, Alt+Return).
void ShowFullScreen();

// Reads the install directory from the registry store into DataDir; false when missing.
bool ReadDataDir();

}  // namespace runtime
