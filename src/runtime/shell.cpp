#include "runtime/shell.h"

#include <SDL.h>
#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/sound.h"
#include "audio/streamer.h"
#include "audio/volume.h"
#include "kit/fonts.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "platform/device_manager.h"
#include "platform/display.h"
#include "platform/display_loss.h"
#include "platform/exe_path.h"
#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/game_keys.h"
#include "platform/memory_status.h"
#include "platform/message_box.h"
#include "platform/named_mutex.h"
#include "platform/notification_store.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/script.h"
#include "platform/trace.h"
#include "platform/user_dir.h"
#include "platform/window.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/key_focus.h"
#include "runtime/resources.h"
#include "runtime/signal_file.h"
#include "screen/bitmaps.h"
#include "screen/controls.h"
#include "screen/draw.h"
#include "screen/image.h"
#include "screen/text.h"

namespace runtime {

char DataDir[DataDirSize] = {};
bool QuitRequested = false;
uint16_t LastFormId = 0;
platform::GameKeyList GameKeys = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN};
int32_t FrameTime = 1000 / 30;
kit::Widget* RootWidget = nullptr;

kit::Widget* EnsureRootWidget() {
    if (RootWidget == nullptr) RootWidget = kit::CreateRootWidget();
    return RootWidget;
}
SDL_Surface* ScreenSurface = nullptr;
SDL_Surface* WorkSurface = nullptr;

namespace {

constexpr const char* InstanceMutexName = "Vantrel Quillomar";
constexpr const char* WindowTitle = "Quillomar";
constexpr uint64_t MinimumFreeMemory = 4000000;
constexpr uint32_t ApplicationFormFreeMemory = 2000000;
constexpr uint16_t SplashBitmap = 2083;
constexpr uint32_t IoControlSetWindow = 3;
constexpr uint32_t IoControlClearWindow = 4;
constexpr uint32_t ShutdownWaitMs = 2000;
// How long a new copy waits for a copy that is closing (its saves, its 2 s wait).
constexpr uint32_t ClosingCopyWaitMs = 6000;
constexpr uint32_t ClosingCopyPollMs = 50;
constexpr int ScreenW = 240;
constexpr int ScreenH = 320;

Application installed;

// What the shell holds between start-up and shutdown.
struct ShellState {
    platform::NamedMutex* mutex = nullptr;
    bool windowFound = false;
    uint32_t windowHandle = 0;
    platform::DeviceRegistration* registration = nullptr;
    platform::DeviceFile* device = nullptr;
};

ShellState shell;

// What the game holds that losing the display must save: nothing before the preferences
// are read (saving then would write defaults over the player's files), nothing again
// once the orderly end has saved.
enum class Unsaved { NothingYet, Game, Saved };
Unsaved unsaved = Unsaved::NothingYet;

platform::DisplayLostSaved SaveOnDisplayLoss() {
    static platform::DisplayLostSaved result = platform::DisplayLostSaved::Saved;
    if (unsaved == Unsaved::NothingYet) return platform::DisplayLostSaved::NothingRead;
    if (unsaved == Unsaved::Saved) return result;
    unsaved = Unsaved::Saved;
    if (installed.saveOnExit && !installed.saveOnExit()) result = platform::DisplayLostSaved::Failed;
    return result;
}

bool sdlStarted = false;

// Exit statuses beyond the ones of start-up failures: the player's files not saved (or
// their folder refused), the game's data not there.
constexpr int StatusNotSaved = 4;
constexpr int StatusNoData = 6;

// Ends the process at once: no destructors of other modules run, only SDL is shut
// down (as the exit handler of a started SDL would) and buffered output written.
[[noreturn]] void Exit(int status) {
    platform::FinishRecording();
    if (sdlStarted) SDL_Quit();
    std::fflush(nullptr);
    _exit(status);
}

// The player's folder is made (or found) before anything is written or removed in it:
// one that is not a private folder of this user is refused at once; one that cannot
// be written is said now, not discovered at the end.
void PreparePlayerFolder() {
    std::string problem;
    platform::UserDirUse use = platform::PrepareUserDataDir(problem);
    if (use == platform::UserDirUse::Refused) {
        std::fprintf(stderr, "quillomar: the player's folder %s is refused: %s\n",
                     platform::UserDataDir().c_str(), problem.c_str());
        Exit(StatusNotSaved);
    }
    if (use == platform::UserDirUse::NotWritable) {
        std::fprintf(stderr, "quillomar: cannot keep saved games in %s: %s\n",
                     platform::UserDataDir().c_str(), problem.c_str());
    }
}

// The install directory and its folder, or one line saying what is wrong and the end.
void FindDataOrEnd() {
    if (!ReadDataDir()) {
        std::fprintf(stderr,
                     "quillomar: cannot start: the registry store %s gives no usable InstallDir\n",
                     platform::RegistryStorePath().c_str());
        Exit(StatusNoData);
    }
    if (DIR* folder = opendir(DataDir)) {
        closedir(folder);
        return;
    }
    std::fprintf(stderr, "quillomar: cannot start: the data folder %s cannot be read (%s)\n",
                 DataDir, std::strerror(errno));
    Exit(StatusNoData);
}

void RunSecondInstance() {
    if (!ReadDataDir()) Exit(0);
    WriteSignalFile();
    // One copy plays; this one only points the player at it.
    if (platform::RaiseRunningWindow()) {
        platform::AskRunningCopyToNotice(platform::NamedMutexHolderPid());
        std::fprintf(stderr, "quillomar: already running; its window is brought to the front\n");
    } else {
        std::fprintf(stderr, "quillomar: already running\n");
    }
    Exit(0);
}

bool ScheduledStart() {
    std::string own = platform::OwnExecutablePath();
    for (platform::NotificationHandle handle : platform::ListNotifications()) {
        std::string path;
        if (platform::GetNotificationAppPath(handle, path) && path == own) {
            platform::ClearNotification(handle);
            return true;
        }
    }
    return false;
}

bool WantFullScreen() {
    long fullScreen = 0;
    return platform::RegistryReadInt(platform::GameRegistryKey, "FullScreen", fullScreen) &&
           fullScreen == 1;
}

// The player's Scale=N fixes the window's scale; the environment, when it says, wins.
void ApplyScaleSetting() {
    long scale = 0;
    if (std::getenv("SDL12COMPAT_WINDOW_SCALING")) return;
    if (!platform::RegistryReadInt(platform::GameRegistryKey, "Scale", scale)) return;
    if (scale < 1 || scale > 16) return;
    setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(scale).c_str(), 1);
}

// The window's icon, from the data folder; it must be given before the window opens.
// Without one the window manager shows its own.
void SetWindowIcon() {
    if (!ReadDataDir()) return;
    // Decoded as it is: the display format does not exist before the window.
    FILE* file = platform::OpenFile(DataPath("icon").c_str(), "rb");
    SDL_RWops* stream = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (file && !stream) std::fclose(file);
    SDL_Surface* icon = stream ? screen::DecodePng(stream) : nullptr;
    if (stream) SDL_RWclose(stream);
    if (!icon) return;
    // The pictures' magenta is their transparent colour, here the icon's corners.
    SDL_SetColorKey(icon, SDL_SRCCOLORKEY, SDL_MapRGB(icon->format, 255, 0, 255));
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
}

// With no display to show on, SDL falls back to drawing nowhere: a game nobody can
// see. A driver asked for by name (the headless runs ask for "dummy") is taken as meant.
bool WindowSystemFound() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return true;
    char name[32] = {};
    if (!SDL_VideoDriverName(name, sizeof name)) return false;
    return std::strcmp(name, "offscreen") != 0 && std::strcmp(name, "dummy") != 0;
}

void SeedFromClock() {
    uint32_t seed = 0;
    if (!platform::ScriptSeed(seed)) {
        platform::FILETIME now;
        platform::GetCurrentFileTime(now);
        seed = now.dwLowDateTime ^ now.dwHighDateTime;
    }
    platform::SeedRandom(seed);
    platform::RecordSeed(seed);
}

void OpenDriver() {
    shell.registration = platform::RegisterDevice("WKL", 1, "WAKELET.DLL", 0);
    shell.device = platform::CreateDeviceFile("WKL1:");
    if (shell.device && shell.windowFound) {
        platform::DeviceIoControl(shell.device, IoControlSetWindow, &shell.windowHandle,
                                  sizeof shell.windowHandle, nullptr, 0, nullptr);
    }
}


// The orderly end; false when the player's files could not be saved.
bool Shutdown() {
    // A copy started from now on waits for this one to end instead of raising it.
    platform::MarkNamedMutexClosing(shell.mutex);
    // Whatever asked the program to stop cut every wait short; this one is slept in full.
    platform::BeginOrderlyEnd();
    // The window goes at once; the wait that lets the exit sound end needs none.
    platform::HideWindow();
    platform::ForgetWindow();
    platform::TraceLine("shutdown wait");
    platform::Delay(ShutdownWaitMs);
    audio::StopSoundStreamer();
    platform::SuspendGameKeys();
    platform::CloseGameKeys();
    platform::TraceLine("shutdown save");
    unsaved = Unsaved::Saved;
    bool saved = installed.saveOnExit ? installed.saveOnExit() : true;
    // The display surface belongs to SDL, which frees it when it shuts down at exit.
    ScreenSurface = nullptr;
    audio::PauseSoundEffect(audio::MenuMusic());
    platform::TraceLine("shutdown volume");
    audio::RestoreDeviceVolume();
    if (shell.device) {
        if (shell.windowFound) {
            platform::DeviceIoControl(shell.device, IoControlClearWindow, &shell.windowHandle,
                                      sizeof shell.windowHandle, nullptr, 0, nullptr);
        }
        platform::CloseDeviceHandle(shell.device);
        shell.device = nullptr;
    }
    if (shell.registration) {
        platform::DeregisterDevice(shell.registration);
        shell.registration = nullptr;
    }
    // Held until the files are written: a copy started meanwhile would read the old
    // files and later write them over this save.
    platform::ReleaseNamedMutex(shell.mutex);
    shell.mutex = nullptr;
    platform::TraceLine("shutdown done");
    platform::FinishRecording();
    return saved;
}

}  // namespace

std::string DataFilePath(int number) {
    char buffer[DataDirSize + 16];
    DataFilePath(buffer, sizeof buffer, number);
    return buffer;
}

void DataFilePath(char* buffer, size_t bufferSize, int number) {
    if (!buffer || bufferSize == 0) return;
    // The rolling sound is made while the game runs: it is the player's, not the data's.
    if (number == GeneratedSoundFile) {
        std::snprintf(buffer, bufferSize, "%s", platform::UserDataPath("89").c_str());
        return;
    }
    std::snprintf(buffer, bufferSize, "%s%02d", DataDir, number);
}

std::string DataPath(const char* name) {
    return std::string(DataDir) + (name ? name : "");
}

bool ReadDataDir() {
    std::string dir;
    if (!platform::RegistryReadString(platform::GameRegistryKey, "InstallDir", dir) || dir.empty())
        return false;
    if (dir.back() != '/') dir += '/';
    if (dir.size() >= DataDirSize) return false;
    std::memcpy(DataDir, dir.c_str(), dir.size() + 1);
    return true;
}

void ShowFullScreen() {
    // A desktop has no task bar of ours to hide; the display decides window or full screen.
}

bool HoldsInstanceLock() {
    return shell.mutex != nullptr;
}

namespace {

// The "Loading..." splash, centred, on the display at once: it is the first thing the
// player sees, before the loading it announces.
void ShowSplash() {
    int16_t width = 0;
    int16_t height = 0;
    screen::GetBitmapSize(SplashBitmap, &width, &height);
    screen::DrawBitmapById(SplashBitmap, static_cast<int16_t>((ScreenW - width) / 2),
                           static_cast<int16_t>((ScreenH - height) / 2), nullptr, nullptr, true);
    platform::PresentUpdates();
}

}  // namespace

int StartApplication() {
    screen::SetSkin(screen::StartupSkin);
    FrameTime = 1000 / 30;
    screen::RegisterBitmapFont(0, 9001);
    screen::SelectFont(9001);
    if (installed.load) installed.load();
    unsaved = Unsaved::Game;
    audio::ScaleVolumeLevels();
    return 0;
}

void RunMainLoop() {
    Event event = {};
    for (;;) {
        GetEvent(event);
        DispatchToActiveForm(event);
        if (event.kind == EvFormLoad) {
            Form* form = InitForm(event.data.form.formId);
            SetActiveForm(form);
            if (form && event.data.form.formId == ApplicationFormId)
                SetFormHandler(form, ApplicationHandler);
        }
        if (event.kind == EvAppStop || QuitRequested) break;
    }
}

bool ApplicationHandler(Event& event) {
    switch (event.kind) {
        case EvFormOpen:
            EraseForm(GetActiveForm());
            RunFormById(1700);
            return true;
        case EvGotoForm:
            RunFormById(event.data.form.formId);
            return true;
        default:
            return false;
    }
}

void OpenApplicationForm(uint16_t formId) {
    Event event = {};
    event.kind = EvFormLoad;
    event.data.form.formId = formId;
    PostEvent(event);
    event.kind = EvFormOpen;
    PostEvent(event);
    if (!screen::HasFreeMemory(ApplicationFormFreeMemory)) screen::ReleaseImageMemory();
}

uint16_t RunFormById(uint16_t formId) {
    const FormEntry* entry = nullptr;
    for (const FormEntry& candidate : installed.forms) {
        if (candidate.formId == formId) entry = &candidate;
    }
    if (!entry) {
        ReportError("Invalid Form ID");
        return 0;
    }
    Form* previous = GetActiveForm();
    Form* form = OpenForm(entry->formId, entry->firstButton, entry->lastButton, entry->firstBitmap,
                          entry->lastBitmap);
    ActivateForm(form);
    screen::KeepOnlyPicturesOf(entry->firstBitmap, entry->background);
    if (!IsGuiRoutedForm(formId)) kit::ReleaseFaces();
    // What the last screen freed inside the heap goes back to the system too.
    malloc_trim(0);
    DrawForm(entry->background);
    uint16_t result = RunForm(entry->handler);
    CloseForm(previous);
    if (formId != 1700) LastFormId = formId;
    return result;
}

void InstallApplication(const Application& application) {
    installed = application;
}

const Application& InstalledApplication() {
    return installed;
}

int RunApplication(const Application& application) {
    InstallApplication(application);
    platform::OpenTrace();
    PreparePlayerFolder();
    bool alreadyExists = false;
    shell.mutex = platform::CreateNamedMutex(InstanceMutexName, alreadyExists);
    // A copy that is closing ends within seconds: this one waits and then plays, so that a
    // window closed and opened again at once does appear.
    for (uint32_t waited = 0; alreadyExists && platform::NamedMutexHolderClosing() &&
                              waited < ClosingCopyWaitMs;
         waited += ClosingCopyPollMs) {
        platform::Delay(ClosingCopyPollMs);
        shell.mutex = platform::CreateNamedMutex(InstanceMutexName, alreadyExists);
    }
    if (alreadyExists) RunSecondInstance();
    if (shell.mutex) platform::WatchNoticeRequests();
    if (ScheduledStart()) Exit(0);
    if (platform::AvailablePhysicalMemory() < MinimumFreeMemory) {
        platform::MessageBox(
            "Not enough program memory! Please, free up program memory by closing running "
            "applications",
            "Error");
        Exit(0);
    }
    if (!platform::OpenGameKeys()) return 0;
    GameKeys = platform::GetDefaultKeys();
    if (!platform::StartScriptFromEnvironment()) Exit(3);

    ApplyScaleSetting();
    platform::PrepareDisplayEnvironment();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "quillomar: cannot open a window: %s\n", SDL_GetError());
        Exit(1);
    }
    std::atexit(SDL_Quit);
    sdlStarted = true;
    if (!WindowSystemFound()) {
        std::fprintf(stderr,
                     "quillomar: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY "
                     "are not set)\n");
        Exit(1);
    }
    platform::InstallQuitSignals();
    SDL_WM_SetCaption(WindowTitle, WindowTitle);
    SetWindowIcon();
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    int bpp = info && info->vfmt ? info->vfmt->BitsPerPixel : 0;
    if (bpp <= 8) bpp = 16;
    ScreenSurface = platform::OpenDisplay(bpp, WantFullScreen());
    if (!ScreenSurface) {
        std::fprintf(stderr, "quillomar: cannot open a window: %s\n", SDL_GetError());
        Exit(2);
    }
    platform::WatchDisplayLoss(SaveOnDisplayLoss);
    platform::PublishWindow();
    // The SDL window is always ours; its handle for the driver is our process id.
    shell.windowFound = true;
    shell.windowHandle = static_cast<uint32_t>(getpid());
    ShowFullScreen();
    FindDataOrEnd();
    screen::SetDrawTarget(ScreenSurface);
    if (!LoadResources()) Exit(StatusNoData);
    ShowSplash();
    OpenDriver();
    SDL_EnableKeyRepeat(500, 30);
    SDL_EnableUNICODE(1);
    kit::LoadFontFile(DataFilePath(70).c_str());
    RootWidget = kit::CreateRootWidget();
    if (RootWidget) RootWidget->SetBackgroundColour(kit::ThemeBackground);
    SeedFromClock();
    int status = StartApplication();
    if (status != 0) return status;
    audio::StartSoundStreamer();
    audio::InitSounds();
    if (installed.soundsReady) installed.soundsReady();
    InstallFocusRing();
    OpenApplicationForm(ApplicationFormId);
    platform::TraceLine("main loop");
    RunMainLoop();
    return Shutdown() ? 0 : StatusNotSaved;
}

}  // namespace runtime
