#include "platform/window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/device_root.h"
#include "platform/display.h"
#include "platform/registry.h"
#include "platform/user_dir.h"

namespace platform {
namespace {

// The felt's colour, around the screen when the window is larger than a whole scale.
constexpr Uint8 FeltRed = 31, FeltGreen = 107, FeltBlue = 60;
constexpr Uint32 FullScreenDesktop = 0x00001001;  // SDL_WINDOW_FULLSCREEN_DESKTOP
constexpr Uint32 FullScreenFlag = 0x00000001;     // SDL_WINDOW_FULLSCREEN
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
};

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
                  Find(library, "SDL_RaiseWindow", c.RaiseWindow);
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

// The file that holds the running copy's window id.
constexpr const char* WindowFileName = "window";
FILE* OpenWindowFile(const char* mode) {
    if (!DeviceRootDir().empty()) return OpenDeviceRootFile(WindowFileName, mode);
    return std::fopen(UserDataPath(WindowFileName).c_str(), mode);
}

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
    // Through the 1.2 call, so that sdl12-compat maps the pointer for the new state too.
    if (on != IsFullScreen() && SDL_WM_ToggleFullScreen(DisplaySurface()) != 1) return;
    window = Window();
    if (!window) return;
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
    if (FILE* file = OpenWindowFile("w")) {
        std::fprintf(file, "%lu\n", static_cast<unsigned long>(info.info.x11.window));
        std::fclose(file);
    }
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
    if (!DeviceRootDir().empty()) {
        DeleteDeviceRootFile(WindowFileName);
    } else {
        std::remove(UserDataPath(WindowFileName).c_str());
    }
}

bool RaiseRunningWindow() {
    unsigned long id = 0;
    FILE* file = OpenWindowFile("r");
    if (!file) return false;
    bool read = std::fscanf(file, "%lu", &id) == 1 && id != 0;
    std::fclose(file);
    if (!read) return false;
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
