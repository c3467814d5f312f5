// The game's window on the desktop: resizable and maximisable with the screen drawn at the
// largest whole scale that fits, centred on the felt's colour; full screen switched by F11
// or Alt+Return (Escape leaves it) and remembered in the registry store; hidden at once
// when the game ends. Called by the display when it opens and by the input layer for keys.
//
// SDL 1.2 here is sdl12-compat over SDL 2, whose window and renderer do the scaling and
// map the pointer back to the screen's pixels; the few SDL 2 calls that the 1.2 interface
// lacks are looked up in the loaded SDL 2. On a real SDL 1.2 they do nothing.
#pragma once

#include <SDL.h>

namespace platform {

// After the video mode is set: the window made resizable with the scaling above, at
// `scale` times the screen unless full screen.
void PrepareWindow(int scale, bool fullScreen);

// Whether the window is full screen now.
bool IsFullScreen();

// Switches between window and full screen and keeps the choice in the store.
void SetFullScreen(bool on);

// Events of the window itself: a resized or uncovered window is drawn anew; F11 and
// Alt+Return toggle full screen, Escape leaves it (only while full screen: the game has
// its own use of Escape). True when the event was one of these, which the game then
// never sees.
bool TakeWindowEvent(const SDL_Event& event);

// Hides the window (the game ends: what remains is the wait for the exit sound).
void HideWindow();

// The running copy leaves its X window's id in the device root (else in the player's
// folder), so that a second copy can bring it to the front; Forget removes it at the end.
void PublishWindow();

// The file descriptor of the connection to the window system, readable when input (or
// anything else) arrives; -1 when there is none to wait on.
int WindowInputFd();
void ForgetWindow();

// In a second copy: asks the window manager to bring the running copy's window to the
// front. False when there is no such window to ask about (no X display, say).
bool RaiseRunningWindow();

// A second copy also asks the running one (SIGUSR2 to its process) to say on its screen
// that it was brought back; the running copy watches for that request from start-up.
bool AskRunningCopyToNotice(long pid);
void WatchNoticeRequests();
// True once after each request.
bool TakeNoticeRequest();

}  // namespace platform
