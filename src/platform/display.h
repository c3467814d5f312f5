// The display: the 240 x 320 screen surface in a sharp scaled window or full screen, and
// the merged display updates that every wait presents.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform {

constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;

// A width or height read from a data file, clipped to the screen: nothing larger
// than the screen is ever shown, so nothing larger is made for it (a damaged file
// of a few bytes could otherwise ask for surfaces of gigabytes).
constexpr int ClipToScreenWidth(int width) {
    return width < 0 ? 0 : width > ScreenWidth ? ScreenWidth : width;
}
constexpr int ClipToScreenHeight(int height) {
    return height < 0 ? 0 : height > ScreenHeight ? ScreenHeight : height;
}

// Sets the environment SDL reads at start-up (whole-factor window scaling with sharp
// pixels, the software renderer); values the player's environment already gives are
// kept. Called by the shell before SDL_Init.
void PrepareDisplayEnvironment();

// Sets the 240 x 320 video mode at bpp (the display's own depth when 0), in a window
// or full screen. Null, with SDL's error text set, when the mode cannot be set.
SDL_Surface* OpenDisplay(int bpp, bool fullScreen);

// The largest whole window scale at which the screen and the window's frame fit a desktop
// of this size; at least 1.
int WindowScaleFor(int desktopWidth, int desktopHeight);

// The screen surface, or null before OpenDisplay.
SDL_Surface* DisplaySurface();

// Asks for a rectangle of the screen to reach the display. Requests are clipped to
// the screen and merged; they are pushed at the next PresentUpdates.
void RequestUpdate(int x, int y, int w, int h);

// Pushes every pending request with one SDL_UpdateRects. Every wait calls it.
void PresentUpdates();

// Off: every request is pushed at once with SDL_UpdateRect (for measuring).
void SetUpdateMerging(bool on);

// Counters of what reached SDL since the last reset.
struct DisplayStats {
    uint64_t requests;      // RequestUpdate calls
    uint64_t rectsPushed;   // rectangles handed to SDL
    uint64_t pushes;        // SDL_UpdateRect / SDL_UpdateRects calls
    uint64_t pixelsPushed;  // area of the rectangles handed to SDL
};
DisplayStats GetDisplayStats();
void ResetDisplayStats();

// Sees every RequestUpdate as it is asked, before clipping (tests).
using UpdateObserver = void (*)(int x, int y, int w, int h);
void SetUpdateObserver(UpdateObserver observer);

// The keyboard's focus ring: a frame around a rectangle of the screen that is laid over
// the screen surface only while it is pushed to the display (and written into shots), so
// nothing that saves or reads the screen ever sees it. The source answers where the ring
// stands now, false for none; it is asked at every present.
using FocusRingSource = bool (*)(SDL_Rect& around);
void SetFocusRingSource(FocusRingSource source);

// The picture laid over the top of the screen for a few seconds when another start of
// the game brought this copy back (TakeNoticeRequest); like the ring, only on its way to
// the display, never into the screen's pixels. The caller keeps the surface.
void SetBroughtBackNotice(SDL_Surface* picture);
constexpr uint32_t BroughtBackNoticeMs = 3000;
// The ring's rectangle grown by its frame, where it was last shown; w 0 for none.
SDL_Rect ShownFocusRing();

// Writes a surface as an RGB PNG; false when it cannot be written.
bool SaveSurfacePng(SDL_Surface* surface, const char* path);

// Writes the screen surface as PNG (scripted runs' "shot").
bool SaveScreenShot(const char* path);

}  // namespace platform
