#include "platform/window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/device_root.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/user_dir.h"

namespace platform {
namespace {

// The felt's colour, around the screen when the window is larger than a whole scale.
constexpr Uint8 FeltRed = 31, FeltGreen = 107, FeltBlue = 60;
constexpr Uint32 FullScreenDesktop = 0x00001001;  // SDL_WINDOW_FULLSCREEN_DESKTOP
constexpr Uint32 FullScreenFlag = 0x00000001;     // SDL_WINDOW_FULLSCREEN
constexpr Uint32 MaximisedFlag = 0x00000080;     // SDL_WINDOW_MAXIMIZED
constexpr int Centred = 0x2FFF0000;              // SDL_WINDOWPOS_CENTERED

// The SDL 2 calls used, from the SDL 2 that sdl12-compat loaded (never loaded here).
struct Sdl2 {
    bool ready = false;
    void* (*GetWindowFromID)(Uint32) = nullptr;
    void* (*GetRenderer)(void*) = nullptr;
    int (*RenderSetIntegerScale)(void*, int) = nullptr;
    int (*SetRenderDrawColor)(void*, Uint8, Uint8, Uint8, Uint8) = nullptr;
    void (*SetWindowResizable)(void*, int) = nullptr;
    void (*SetWindowSize)(void*, int, int) = nullptr;
    void (*SetWindowMinimumSize)(void*, int, int) = nullptr;
    void (*SetWindowPosition)(void*, int, int) = nullptr;
    int (*SetWindowFullscreen)(void*, Uint32) = nullptr;
    Uint32 (*GetWindowFlags)(void*) = nullptr;
    void (*HideWindow)(void*) = nullptr;
    void (*RaiseWindow)(void*) = nullptr;
    void (*GetWindowSize)(void*, int*, int*) = nullptr;
    void (*GetWindowPosition)(void*, int*, int*) = nullptr;
    void (*MaximizeWindow)(void*) = nullptr;
};

// The window as it was before full screen, to come back to exactly.
struct WindowedPlace {
    bool kept = false;
    bool maximised = false;
    int x = 0, y = 0, width = 0, height = 0;
};
WindowedPlace windowed;

template <typename Fn>
bool Find(void* library, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(library, name));
    return fn != nullptr;
}

const Sdl2& Sdl2Calls() {
    static Sdl2 calls = [] {
        Sdl2 c;
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (!library) return c;
        c.ready = Find(library, "SDL_GetWindowFromID", c.GetWindowFromID) &&
                  Find(library, "SDL_GetRenderer", c.GetRenderer) &&
                  Find(library, "SDL_RenderSetIntegerScale", c.RenderSetIntegerScale) &&
                  Find(library, "SDL_SetRenderDrawColor", c.SetRenderDrawColor) &&
                  Find(library, "SDL_SetWindowResizable", c.SetWindowResizable) &&
                  Find(library, "SDL_SetWindowSize", c.SetWindowSize) &&
                  Find(library, "SDL_SetWindowMinimumSize", c.SetWindowMinimumSize) &&
                  Find(library, "SDL_SetWindowPosition", c.SetWindowPosition) &&
                  Find(library, "SDL_SetWindowFullscreen", c.SetWindowFullscreen) &&
                  Find(library, "SDL_GetWindowFlags", c.GetWindowFlags) &&
                  Find(library, "SDL_HideWindow", c.HideWindow) &&
                  Find(library, "SDL_RaiseWindow", c.RaiseWindow) &&
                  Find(library, "SDL_GetWindowSize", c.GetWindowSize) &&
                  Find(library, "SDL_GetWindowPosition", c.GetWindowPosition) &&
                  Find(library, "SDL_MaximizeWindow", c.MaximizeWindow);
        return c;
    }();
    return calls;
}

// The program's one window: sdl12-compat makes it anew with each video mode, so the
// newest one alive is ours.
void* Window() {
    const Sdl2& sdl = Sdl2Calls();
    if (!sdl.ready) return nullptr;
    void* found = nullptr;
    for (Uint32 id = 1; id < 64; ++id)
        if (void* window = sdl.GetWindowFromID(id)) found = window;
    return found;
}

void KeepScalingWhole(void* window) {
    const Sdl2& sdl = Sdl2Calls();
    if (void* renderer = sdl.GetRenderer(window)) {
        sdl.RenderSetIntegerScale(renderer, 1);
        sdl.SetRenderDrawColor(renderer, FeltRed, FeltGreen, FeltBlue, 255);
    }
}

// The file that holds the running copy's window id: in the device root and in the
// player's folder, so that a second copy with another device root finds it too.
constexpr const char* WindowFileName = "window";

void Redraw() {
    if (SDL_Surface* screen = DisplaySurface()) SDL_UpdateRect(screen, 0, 0, 0, 0);
}

}  // namespace

void PrepareWindow(int scale, bool fullScreen) {
    void* window = Window();
    if (!window) return;
    const Sdl2& sdl = Sdl2Calls();
    KeepScalingWhole(window);
    sdl.SetWindowResizable(window, 1);
    sdl.SetWindowMinimumSize(window, ScreenWidth, ScreenHeight);
    if (!fullScreen && scale > 1) {
        sdl.SetWindowSize(window, ScreenWidth * scale, ScreenHeight * scale);
        sdl.SetWindowPosition(window, Centred, Centred);
    }
    Redraw();
}

bool IsFullScreen() {
    void* window = Window();
    return window && (Sdl2Calls().GetWindowFlags(window) & FullScreenFlag) != 0;
}

void SetFullScreen(bool on) {
    void* window = Window();
    if (!window) return;
    const Sdl2& sdl = Sdl2Calls();
    const bool change = on != IsFullScreen();
    if (change && on) {
        windowed.kept = true;
        windowed.maximised = (sdl.GetWindowFlags(window) & MaximisedFlag) != 0;
        sdl.GetWindowSize(window, &windowed.width, &windowed.height);
        sdl.GetWindowPosition(window, &windowed.x, &windowed.y);
    }
    // Through the 1.2 call, so that sdl12-compat maps the pointer for the new state too.
    if (change && SDL_WM_ToggleFullScreen(DisplaySurface()) != 1) return;
    window = Window();
    if (!window) return;
    if (change && !on && windowed.kept) {
        // sdl12-compat comes back at the video mode's size: the window it left is put back,
        // maximised again if it was.
        if (windowed.maximised) {
            sdl.MaximizeWindow(window);
        } else {
            sdl.SetWindowSize(window, windowed.width, windowed.height);
            sdl.SetWindowPosition(window, windowed.x, windowed.y);
        }
    }
    KeepScalingWhole(window);
    Redraw();
    RegistryWriteString(GameRegistryKey, "FullScreen", on ? "1" : "0");
}

bool TakeWindowEvent(const SDL_Event& event) {
    // A resized or uncovered window shows the whole screen again at its new scale.
    if (event.type == SDL_VIDEORESIZE || event.type == SDL_VIDEOEXPOSE) {
        Redraw();
        return true;
    }
    // The release of a key taken here is taken too, whatever the modifiers or the window
    // are by then, so the game never sees half a key press.
    static SDLKey taken = SDLK_UNKNOWN;
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDLKey key = event.key.keysym.sym;
    if (event.type == SDL_KEYUP && key == taken && taken != SDLK_UNKNOWN) {
        taken = SDLK_UNKNOWN;
        return true;
    }
    if (event.type != SDL_KEYDOWN) return false;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    const bool toggle = key == SDLK_F11 || (key == SDLK_RETURN && alt);
    const bool leave = key == SDLK_ESCAPE && IsFullScreen();
    if (!toggle && !leave) return false;
    taken = key;
    SetFullScreen(toggle ? !IsFullScreen() : false);
    return true;
}

void HideWindow() {
    if (void* window = Window()) Sdl2Calls().HideWindow(window);
}

void PublishWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) return;
    std::string text = std::to_string(static_cast<unsigned long>(info.info.x11.window)) + "\n";
    if (FILE* file = OpenDeviceRootFile(WindowFileName, "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    if (UserDataDirIsPrivate())
        WriteFileAtomically(UserDataPath(WindowFileName).c_str(), text.data(), text.size(), false);
}

int WindowInputFd() {
    static int fd = -2;
    if (fd == -2 && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        fd = SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display
                 ? ConnectionNumber(info.info.x11.display)
                 : -1;
    }
    return fd < 0 ? -1 : fd;
}

void ForgetWindow() {
    DeleteDeviceRootFile(WindowFileName);
    if (UserDataDirIsPrivate()) std::remove(UserDataPath(WindowFileName).c_str());
}

namespace {

volatile std::sig_atomic_t noticeRequested = 0;

void OnNoticeSignal(int) {
    noticeRequested = 1;
}

}  // namespace

bool AskRunningCopyToNotice(long pid) {
    return pid > 0 && pid != long(getpid()) && kill(pid_t(pid), SIGUSR2) == 0;
}

void WatchNoticeRequests() {
    struct sigaction action {};
    action.sa_handler = OnNoticeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR2, &action, nullptr);
}

bool TakeNoticeRequest() {
    if (!noticeRequested) return false;
    noticeRequested = 0;
    return true;
}

bool RaiseRunningWindow() {
    unsigned long id = 0;
    for (const std::string& path : {UserDataPath(WindowFileName), DeviceRootPath(WindowFileName)}) {
        std::string text;
        if (id == 0 && ReadBoundedFile(path.c_str(), text, 64) == FileRead::Read)
            id = std::strtoul(text.c_str(), nullptr, 10);
    }
    if (id == 0) return false;
    // Xlib from the X client library already on any X desktop; nothing of it is linked.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    Display* (*OpenDisplay)(const char*) = nullptr;
    Atom (*InternAtom)(Display*, const char*, Bool) = nullptr;
    Status (*SendEvent)(Display*, ::Window, Bool, long, XEvent*) = nullptr;
    int (*Flush)(Display*) = nullptr;
    int (*CloseDisplay)(Display*) = nullptr;
    bool sent = false;
    if (Find(x11, "XOpenDisplay", OpenDisplay) && Find(x11, "XInternAtom", InternAtom) &&
        Find(x11, "XSendEvent", SendEvent) && Find(x11, "XFlush", Flush) &&
        Find(x11, "XCloseDisplay", CloseDisplay)) {
        if (Display* display = OpenDisplay(nullptr)) {
            // The window manager's own way to activate a window: the EWMH request, made
            // as the user's pager would, since the user asked for the game again.
            XEvent event = {};
            event.xclient.type = ClientMessage;
            event.xclient.window = id;
            event.xclient.message_type = InternAtom(display, "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;
            sent = SendEvent(display, DefaultRootWindow(display), False,
                             SubstructureRedirectMask | SubstructureNotifyMask, &event) != 0;
            Flush(display);
            CloseDisplay(display);
        }
    }
    dlclose(x11);
    return sent;
}

}  // namespace platform
