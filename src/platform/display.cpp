// The display surface and the merging of update requests into few SDL pushes.
#include "platform/display.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/window.h"

namespace platform {

namespace {

SDL_Surface* screenSurface = nullptr;
// While this is false, RequestUpdate pushes each clipped rectangle at once instead of queueing it.
bool merging = true;
DisplayStats stats = {};
UpdateObserver observer = nullptr;

// Pending rectangles, already clipped to the screen. Few enough that a linear scan is
// cheaper than any structure.
constexpr size_t MaxPending = 24;
// PresentUpdates takes the whole list in one swap. OpenDisplay empties it, since rectangles asked
// for under the old mode mean nothing to the new surface.
std::vector<SDL_Rect> pending;

// The edges are plain ints, so a sum such as x - RingWidth may go below 0 or past the screen
// before it is clipped.
struct Box {
    int x0, y0, x1, y1;  // half-open
    long Area() const { return long(x1 - x0) * (y1 - y0); }
};

Box ToBox(const SDL_Rect& r) {
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}
// Narrows to SDL's 16-bit fields, so a box must be clipped or otherwise known to fit before it
// comes here.
SDL_Rect ToRect(const Box& b) {
    return {Sint16(b.x0), Sint16(b.y0), Uint16(b.x1 - b.x0), Uint16(b.y1 - b.y0)};
}
Box Union(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Boxes that only touch do not overlap: 0..10 beside 10..20 gives a width of 0 and so an area of
// 0.
long OverlapArea(const Box& a, const Box& b) {
    int w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    int h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return (w > 0 && h > 0) ? long(w) * h : 0;
}

// Belongs to the caller of SetBroughtBackNotice and is never freed here.
SDL_Surface* noticePicture = nullptr;
bool noticeShown = false;
// noticeSince decides when the notice ends, noticePushed when it is next repeated.
uint32_t noticeSince = 0;
uint32_t noticePushed = 0;
// A window uncovered or mapped again is redrawn whole, without the notice: while it shows
// it is pushed again this often.
constexpr uint32_t NoticeRepushMs = 200;

// Centred, 4 pixels below the top: a picture 200 wide on the 240 screen stands at x 20. A width of
// 0 tells the callers there is nothing to show.
SDL_Rect NoticeRect() {
    if (!noticePicture || !DisplaySurface()) return {0, 0, 0, 0};
    return SDL_Rect{Sint16((screenSurface->w - noticePicture->w) / 2), 4, Uint16(noticePicture->w),
                    Uint16(noticePicture->h)};
}

FocusRingSource ringSource = nullptr;
// The frame as of the last present. PresentUpdates compares the ring's present place with it to
// find out what has to be redrawn.
SDL_Rect shownRing = {0, 0, 0, 0};
constexpr int RingWidth = 3;

// The ring's frame around a rectangle, clipped to the screen; w 0 for none.
SDL_Rect RingFrame(const SDL_Rect& around) {
    // The call also fills in screenSurface, which the clipping below reads.
    if (!DisplaySurface()) return {0, 0, 0, 0};
    // A 50 x 20 rectangle at (10, 10) becomes the box 7..63 by 7..33, a frame of 56 x 26.
    Box box = {around.x - RingWidth, around.y - RingWidth, around.x + around.w + RingWidth,
               around.y + around.h + RingWidth};
    box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, screenSurface->w),
           std::min(box.y1, screenSurface->h)};
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return {0, 0, 0, 0};
    return ToRect(box);
}

SDL_Rect CurrentRing() {
    SDL_Rect around = {0, 0, 0, 0};
    if (!ringSource || !ringSource(around)) return {0, 0, 0, 0};
    return RingFrame(around);
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Draws the ring into the surface and answers what lay under it, to be put back.
SDL_Surface* DrawRing(SDL_Surface* target, const SDL_Rect& frame) {
    if (!target || frame.w == 0) return nullptr;
    // Same depth and masks as the target, so copying there and back leaves the pixels exactly as
    // they were.
    SDL_Surface* under = SDL_CreateRGBSurface(SDL_SWSURFACE, frame.w, frame.h,
                                              target->format->BitsPerPixel, target->format->Rmask,
                                              target->format->Gmask, target->format->Bmask, 0);
    // Without a copy the ring could not be taken away again, so it is not drawn at all.
    if (!under) return nullptr;
    SDL_Rect from = frame;
    SDL_BlitSurface(target, &from, under, nullptr);
    // Dark outside, bright inside: it shows on the light forms, the green and the table.
    const Uint32 dark = SDL_MapRGB(target->format, 0, 0, 64);
    const Uint32 bright = SDL_MapRGB(target->format, 40, 200, 255);
    auto frameOf = [&](SDL_Rect r, Uint32 colour) {
        if (r.w < 2 || r.h < 2) return;
        SDL_Rect top = {r.x, r.y, r.w, 1}, bottom = {r.x, Sint16(r.y + r.h - 1), r.w, 1};
        SDL_Rect left = {r.x, r.y, 1, r.h}, right = {Sint16(r.x + r.w - 1), r.y, 1, r.h};
        SDL_FillRect(target, &top, colour);
        SDL_FillRect(target, &bottom, colour);
        SDL_FillRect(target, &left, colour);
        SDL_FillRect(target, &right, colour);
    };
    frameOf(frame, dark);
    // With RingWidth 3 the insets are 1 and 2: one dark line outside, two bright ones inside. The
    // size tests keep the unsigned width and height from wrapping on a very small frame.
    for (int inset = 1; inset < RingWidth && 2 * inset < frame.w && 2 * inset < frame.h; ++inset) {
        frameOf(SDL_Rect{Sint16(frame.x + inset), Sint16(frame.y + inset),
                         Uint16(frame.w - 2 * inset), Uint16(frame.h - 2 * inset)},
                bright);
    }
    return under;
}

// Undoes an overlay and frees the copy; frame must be the rectangle the copy was taken from. A
// null copy means nothing was drawn.
void PutBack(SDL_Surface* target, SDL_Surface* under, const SDL_Rect& frame) {
    if (!under) return;
    // SDL writes the clipped rectangle back into its destination argument, so it gets a copy.
    SDL_Rect to = frame;
    SDL_BlitSurface(under, nullptr, target, &to);
    SDL_FreeSurface(under);
}

// The rectangles must lie inside the screen, as SDL_UpdateRects does not clip them. One call
// counts as one push however many rectangles it carries, and pixels covered twice are counted
// twice.
void Push(int count, SDL_Rect* rects) {
    if (!screenSurface || count == 0) return;
    SDL_UpdateRects(screenSurface, count, rects);
    stats.pushes++;
    stats.rectsPushed += count;
    for (int i = 0; i < count; ++i) stats.pixelsPushed += uint64_t(rects[i].w) * rects[i].h;
}

// Adds a box, merging it with any pending box when the union wastes little: a row of
// glyphs becomes one strip, a button redrawn over itself one rectangle.
void AddPending(Box box) {
    // Each merge makes the box larger, so it may now reach boxes already passed over and the scan
    // starts again. It ends because every merge takes one entry off the list.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < pending.size(); ++i) {
            Box other = ToBox(pending[i]);
            Box joined = Union(box, other);
            // Waste is the part of the union that neither box covers. Two 8 x 12 glyphs side by
            // side waste 0 and merge; two 10 x 10 boxes 90 pixels apart in a row waste 1100 - 200
            // = 900, over the limit of 200 / 4 + 64 = 114, and stay apart.
            long waste = joined.Area() - (box.Area() + other.Area() - OverlapArea(box, other));
            if (waste <= (box.Area() + other.Area()) / 4 + 64) {
                box = joined;
                pending.erase(pending.begin() + i);
                merged = true;
                break;
            }
        }
    }
    pending.push_back(ToRect(box));
    // Past the limit everything becomes one bounding box: more pixels are pushed, but the list
    // stays short.
    if (pending.size() > MaxPending) {
        Box all = ToBox(pending[0]);
        for (const SDL_Rect& r : pending) all = Union(all, ToBox(r));
        pending.assign(1, ToRect(all));
    }
}

void SetDefault(const char* name, const char* value) {
    // The last argument 0 keeps a value that is already set.
    setenv(name, value, 0);
}

}  // namespace

int WindowScaleFor(int desktopWidth, int desktopHeight) {
    // Room for the title bar and a panel, so that the whole window stays on the desktop.
    constexpr int DecorationMargin = 64;
    // On a 1920 x 1080 desktop the width allows 8 and the height (1080 - 64) / 320 = 3, so the
    // scale is 3.
    const int scale =
        std::min(desktopWidth / ScreenWidth, (desktopHeight - DecorationMargin) / ScreenHeight);
    // A desktop too low for even one screen and the margin divides to 0, which is no usable scale.
    return std::max(scale, 1);
}

void PrepareDisplayEnvironment() {
    SetDefault("SDL_RENDER_DRIVER", "software");
    SetDefault("SDL_FRAMEBUFFER_ACCELERATION", "0");
    SetDefault("SDL12COMPAT_SCALE_METHOD", "nearest");
    // Full screen stays full screen when the focus goes elsewhere for a moment.
    SetDefault("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", "0");
}

SDL_Surface* OpenDisplay(int bpp, bool fullScreen) {
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (bpp <= 0 && info && info->vfmt) bpp = info->vfmt->BitsPerPixel;
    // Palette depths are raised to 16 bits; a depth still 0 because SDL gave no video info ends
    // here too.
    if (bpp <= 8) bpp = 16;
    // The window scale is read when the mode is set; before the first mode the video
    // info still describes the desktop.
    if (!fullScreen && !getenv("SDL12COMPAT_WINDOW_SCALING") && info && info->current_w > 0 &&
        info->current_h > 0) {
        char text[16];
        snprintf(text, sizeof text, "%d", WindowScaleFor(info->current_w, info->current_h));
        // Once set, the variable makes later calls skip this block, so a change of mode keeps the
        // first scale instead of measuring our own window as the desktop.
        setenv("SDL12COMPAT_WINDOW_SCALING", text, 1);
    }
    Uint32 flags = SDL_SWSURFACE | SDL_RESIZABLE | (fullScreen ? SDL_FULLSCREEN : 0);
    screenSurface = SDL_SetVideoMode(ScreenWidth, ScreenHeight, bpp, flags);
    pending.clear();
    if (!screenSurface) return nullptr;
    SDL_WM_SetCaption("Quillomar", "Quillomar");
    // Read back from the environment, so that a scale the player set counts as well as the one
    // worked out above.
    const char* scale = getenv("SDL12COMPAT_WINDOW_SCALING");
    PrepareWindow(scale ? atoi(scale) : 1, fullScreen);
    return screenSurface;
}

SDL_Surface* DisplaySurface() {
    // The shell may also have set the mode itself.
    if (!screenSurface) screenSurface = SDL_GetVideoSurface();
    return screenSurface;
}

void RequestUpdate(int x, int y, int w, int h) {
    // Counted and observed before any test, so requests that turn out to be empty or off the
    // screen are included.
    stats.requests++;
    if (observer) observer(x, y, w, h);
    SDL_Surface* screen = DisplaySurface();
    if (!screen) return;
    // SDL_UpdateRect(0, 0, 0, 0) means the whole surface.
    if (x == 0 && y == 0 && w == 0 && h == 0) {
        w = screen->w;
        h = screen->h;
    }
    // A request of 20 x 10 at (-5, 10) keeps only its visible part, 15 x 10 at (0, 10).
    Box box = {std::max(x, 0), std::max(y, 0), std::min(x + w, screen->w),
               std::min(y + h, screen->h)};
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return;
    if (!merging) {
        SDL_Rect rect = ToRect(box);
        Push(1, &rect);
        return;
    }
    AddPending(box);
}

// The notice starts on a request and ends by time; either way its place is pushed again.
void UpdateNotice() {
    // A new request while the notice is already up starts its time afresh.
    if (TakeNoticeRequest() && noticePicture) {
        noticeShown = true;
        noticeSince = Ticks();
        AddPending(ToBox(NoticeRect()));
    } else if (noticeShown && Ticks() - noticeSince >= BroughtBackNoticeMs) {
        // Cleared before the present goes on, so the rectangle queued here brings back the plain
        // screen without the notice.
        noticeShown = false;
        AddPending(ToBox(NoticeRect()));
    } else if (noticeShown && Ticks() - noticePushed >= NoticeRepushMs) {
        AddPending(ToBox(NoticeRect()));
    } else {
        return;
    }
    noticePushed = Ticks();
}

void PresentUpdates() {
    // The notice and the ring queue their own places before the test for an empty list, so they
    // change on the display even when nobody asked for an update.
    UpdateNotice();
    SDL_Rect ring = ringSource ? CurrentRing() : SDL_Rect{0, 0, 0, 0};
    if (!SameRect(ring, shownRing)) {
        // The old frame's place shows the screen again; the new one is drawn.
        if (shownRing.w) AddPending(ToBox(shownRing));
        if (ring.w) AddPending(ToBox(ring));
        shownRing = ring;
    }
    if (pending.empty()) return;
    std::vector<SDL_Rect> rects;
    rects.swap(pending);
    SDL_Surface* underNotice = nullptr;
    const SDL_Rect notice = noticeShown ? NoticeRect() : SDL_Rect{0, 0, 0, 0};
    if (notice.w) {
        // The notice is drawn only if a rectangle about to be pushed touches it, and once is
        // enough for all of them.
        for (const SDL_Rect& r : rects) {
            if (OverlapArea(ToBox(r), ToBox(notice)) <= 0) continue;
            underNotice = SDL_CreateRGBSurface(SDL_SWSURFACE, notice.w, notice.h,
                                               screenSurface->format->BitsPerPixel,
                                               screenSurface->format->Rmask,
                                               screenSurface->format->Gmask,
                                               screenSurface->format->Bmask, 0);
            if (underNotice) {
                SDL_Rect from = notice;
                SDL_BlitSurface(screenSurface, &from, underNotice, nullptr);
                SDL_Rect to = notice;
                SDL_BlitSurface(noticePicture, nullptr, screenSurface, &to);
            }
            break;
        }
    }
    bool overlaps = false;
    // Looked at after the notice is drawn, so the ring is laid over it where the two meet.
    for (const SDL_Rect& r : rects) {
        overlaps = overlaps || (ring.w && OverlapArea(ToBox(r), ToBox(ring)) > 0);
    }
    if (!overlaps) {
        Push(int(rects.size()), rects.data());
    } else {
        // The whole frame goes along, even if the rectangles touch only a corner of it.
        rects.push_back(ring);
        SDL_Surface* under = DrawRing(screenSurface, ring);
        Push(int(rects.size()), rects.data());
        PutBack(screenSurface, under, ring);
    }
    // Overlays come off in reverse order: the ring's copy may hold pixels of the notice, and only
    // the notice's copy holds the plain screen.
    PutBack(screenSurface, underNotice, notice);
}

// The surface must stay alive until another picture or null is set here.
void SetBroughtBackNotice(SDL_Surface* picture) {
    noticePicture = picture;
}

// With null the ring goes at the next present, which finds it changed and queues its old place.
void SetFocusRingSource(FocusRingSource source) {
    ringSource = source;
}

SDL_Rect ShownFocusRing() {
    return shownRing;
}

void SetUpdateMerging(bool on) {
    // Requests still waiting go out first, since later ones no longer pass through the list.
    if (!on) PresentUpdates();
    merging = on;
}

DisplayStats GetDisplayStats() {
    return stats;
}
void ResetDisplayStats() {
    stats = {};
}
void SetUpdateObserver(UpdateObserver o) {
    observer = o;
}

bool SaveSurfacePng(SDL_Surface* surface, const char* path) {
    if (!surface || !path) return false;
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp, so an error jump out of libpng does not skip its destructor.
    std::vector<png_byte> row(size_t(surface->w) * 3);
    // Volatile, so the value is still defined after a jump back to setjmp; it turns true only when
    // the whole picture is written.
    volatile bool ok = false;
    // libpng reports errors by jumping back to here with a non-zero value, which leads straight to
    // the cleanup with ok false.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file);
        png_set_IHDR(png, info, surface->w, surface->h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const int bpp = surface->format->BytesPerPixel;
        for (int y = 0; y < surface->h; ++y) {
            // Rows are pitch bytes apart, which can be more than the width times the pixel size.
            const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < surface->w; ++x, p += bpp) {
                Uint32 pixel = 0;
                switch (bpp) {
                    case 1:
                        pixel = *p;
                        break;
                    case 2:
                        pixel = *reinterpret_cast<const Uint16*>(p);
                        break;
                    case 3:
                        // Low byte first: the bytes 0x10, 0x20, 0x30 make 0x302010.
                        pixel = p[0] | (p[1] << 8) | (p[2] << 16);
                        break;
                    default:
                        pixel = *reinterpret_cast<const Uint32*>(p);
                        break;
                }
                SDL_GetRGB(pixel, surface->format, &row[x * 3], &row[x * 3 + 1], &row[x * 3 + 2]);
            }
            png_write_row(png, row.data());
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered data may reach the disk only now, so a full disk can still fail the save here.
    if (fclose(file) != 0) ok = false;
    return ok;
}

bool SaveScreenShot(const char* path) {
    SDL_Surface* screen = DisplaySurface();
    const SDL_Rect ring = ringSource ? CurrentRing() : SDL_Rect{0, 0, 0, 0};
    // The ring is in the surface only while the file is written. Nothing is pushed, so the display
    // does not change, and the notice is not part of the shot.
    SDL_Surface* under = DrawRing(screen, ring);
    const bool ok = SaveSurfacePng(screen, path);
    PutBack(screen, under, ring);
    return ok;
}

}  // namespace platform
