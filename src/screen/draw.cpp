// The drawing layer: every blit lands on the draw target and asks for its own display
// update unless a batch is open.
#include "screen/draw.h"

#include "platform/display.h"
#include "screen/image.h"

namespace screen {

namespace {

// Borrowed, not owned: nothing here frees it, so whoever frees the target surface must set another
// target first.
SDL_Surface* drawTarget = nullptr;
bool deferred = false;
// Blits made during a batch do not widen this rectangle, so what they draw outside it is not
// covered by EndDrawBatch's own request.
SDL_Rect batchRect = {0, 0, 0, 0};
// A pixel value in the format of the target that was current when SetFillColour ran; a later
// SetDrawTarget does not convert it.
uint32_t fillColour = 0;

// Blits and requests the update of the rectangle SDL actually drew.
void BlitAndUpdate(SDL_Surface* source, SDL_Rect* sourceRect, int16_t x, int16_t y) {
    if (!source || !drawTarget) return;
    // SDL takes only x and y from this rectangle and writes the clipped result back into it, which
    // the update below relies on.
    SDL_Rect dest = {x, y, 0, 0};
    if (SDL_UpperBlit(source, sourceRect, drawTarget, &dest) < 0) return;
    // A blit clipped away entirely leaves no width or height and must request nothing.
    if (!deferred && dest.w > 0 && dest.h > 0) UpdateRegion(dest.x, dest.y, dest.w, dest.h);
}

}  // namespace

// Returns the old target so that a caller can draw off screen and then put it back.
SDL_Surface* SetDrawTarget(SDL_Surface* surface) {
    SDL_Surface* previous = drawTarget;
    drawTarget = surface;
    return previous;
}

SDL_Surface* GetDrawTarget() {
    return drawTarget;
}

void UpdateRegion(int x, int y, int width, int height) {
    if (!drawTarget) return;
    const int passedX = x;
    if (x < 0) x = 0;
    // Cuts the width at the right edge: x 200 and width 60 on a target 240 wide leave 40. y and
    // height go on as passed.
    if (passedX + width > drawTarget->w) width = drawTarget->w - passedX;
    // Off-screen targets never reach the display; only the screen's requests count.
    if (drawTarget != platform::DisplaySurface()) return;
    platform::RequestUpdate(x, y, width, height);
}

void UpdateScreen() {
    if (!drawTarget || drawTarget != platform::DisplaySurface()) return;
    platform::RequestUpdate(0, 0, 0, 0);
}

void BeginDrawBatch(const SDL_Rect& rect) {
    batchRect = rect;
    deferred = true;
}

void EndDrawBatch() {
    // UpdateRegion does not look at this flag, so a direct call goes through even inside a batch;
    // only the updates of blits are held back.
    deferred = false;
    UpdateRegion(batchRect.x, batchRect.y, batchRect.w, batchRect.h);
}

void BeginScreenBatch() {
    BeginDrawBatch(SDL_Rect{0, 0, 240, 320});
}

void EndScreenBatch() {
    EndDrawBatch();
    UpdateScreen();
}

bool UpdatesDeferred() {
    return deferred;
}

void BlitAt(SDL_Surface* surface, int16_t x, int16_t y) {
    if (!surface || !drawTarget) return;
    // The target's size is just an upper limit, since SDL clips it to the surface: a 100 by 50
    // surface is still drawn whole.
    SDL_Rect source = {0, 0, Uint16(drawTarget->w), Uint16(drawTarget->h)};
    BlitAndUpdate(surface, &source, x, y);
}

void BlitSized(SDL_Surface* surface, int16_t x, int16_t y, uint16_t width, uint16_t height) {
    SDL_Rect source = {0, 0, width, height};
    BlitAndUpdate(surface, &source, x, y);
}

void BlitFrame(const FrameRect& frame, int16_t x, int16_t y, SDL_Surface* sheet) {
    SDL_Rect source = {frame.x, frame.y, frame.w, frame.h};
    BlitAndUpdate(sheet, &source, x, y);
}

void BlitPart(int16_t sourceX, int16_t sourceY, uint16_t width, uint16_t height, int16_t x,
              int16_t y, SDL_Surface* surface) {
    SDL_Rect source = {sourceX, sourceY, width, height};
    BlitAndUpdate(surface, &source, x, y);
}

void CopyFromTarget(SDL_Surface* surface, int16_t x, int16_t y, uint16_t width, uint16_t height) {
    if (!surface || !drawTarget) return;
    SDL_Rect source = {x, y, width, height};
    SDL_Rect dest = {0, 0, 0, 0};
    SDL_UpperBlit(drawTarget, &source, surface, &dest);
}

// Takes ownership: the surface is released even when there is no target to draw on.
void RestoreRegion(SDL_Surface* surface, int16_t x, int16_t y) {
    if (!surface) return;
    BlitAt(surface, x, y);
    SDL_FreeSurface(surface);
}

SDL_Surface* CreateSurface(int width, int height) {
    SDL_Surface* plain =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF, 0xFF00, 0xFF0000, 0);
    if (!plain) return nullptr;
    // Without a display there is no display format; the 32-bit surface serves.
    if (!SDL_GetVideoSurface()) return plain;
    SDL_Surface* converted = SDL_DisplayFormat(plain);
    // A failed conversion still gives the caller a usable surface, only in the 32-bit format.
    if (!converted) return plain;
    SDL_FreeSurface(plain);
    return converted;
}

SDL_Surface* SaveRegion(const SDL_Rect& rect) {
    SDL_Surface* surface = CreateSurface(rect.w, rect.h);
    // A null surface is ignored here and later by RestoreRegion, so a failed save needs no check
    // in between.
    CopyFromTarget(surface, rect.x, rect.y, rect.w, rect.h);
    return surface;
}

uint32_t SetFillColour(PackedColour colour) {
    // MakePackedColour(255, 128, 0) is 0x0080FF00; the shifts by 8, 16 and 24 give back 255, 128
    // and 0.
    const uint8_t red = (colour >> 8) & 0xFF;
    const uint8_t green = (colour >> 16) & 0xFF;
    const uint8_t blue = (colour >> 24) & 0xFF;
    fillColour = drawTarget ? SDL_MapRGB(drawTarget->format, red, green, blue) : 0;
    return fillColour;
}

void FillRectangle(const SDL_Rect& rect) {
    if (!drawTarget) return;
    // SDL_FillRect may write the clipped rectangle back, so it gets a copy of the caller's.
    SDL_Rect copy = rect;
    SDL_FillRect(drawTarget, &copy, fillColour);
}

uint32_t ReadPixel(SDL_Surface* surface, int x, int y) {
    // The 0 returned for a point outside is also a possible pixel value; callers cannot tell the
    // two apart.
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    // Rows are pitch bytes apart, which can be more than width times bpp because of padding.
    const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bpp;
    uint32_t value = 0;
    switch (bpp) {
        case 1:
            value = p[0];
            break;
        case 2:
            value = *reinterpret_cast<const Uint16*>(p);
            break;
        case 3:
            value = p[0] + p[1] * 256u + p[2] * 65536u;
            break;
        case 4:
            value = *reinterpret_cast<const Uint32*>(p);
            break;
        default:
            value = 0;
            break;
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return value;
}

}  // namespace screen
