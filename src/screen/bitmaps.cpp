// Bitmaps by id: seven sprite sheets with frame tables, two full-screen pictures and a
// cache of the pictures the bitmap index names.
#include "screen/bitmaps.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device_root.h"
#include "platform/memory_status.h"
#include "runtime/forms.h"
#include "runtime/resources.h"
#include "runtime/shell.h"
#include "screen/draw.h"
#include "screen/image.h"

namespace screen {

namespace {

// Serves bitmap ids from three stores searched in a fixed order: the sheet ranges, the two
// pictures, then the cache reached through the bitmap index. Nothing is loaded until a draw or a
// size query asks for it, and the static tables own the loaded surfaces. A null pointer means
// "load on next use", so a release must clear whatever it frees. Two sheets also release
// themselves once a certain id of theirs is drawn; the others wait for ReleaseImageMemory,
// KeepOnlyPicturesOf or ReleaseAllBitmaps.
enum class Release { OnLowMemory, After2057, After2006 };

// The image and its frames live and die together: while image is set outside LoadSheet, frameCount
// is not 0. Frame n belongs to id first + n, and the two file members are data file numbers, not
// bitmap ids.
struct Sheet {
    uint16_t first;
    uint16_t last;
    int imageFile;
    int tableFile;
    Release release;
    SDL_Surface* image;
    FrameRect* frames;
    int frameCount;
};

// Tested in this order; the first range that holds an id serves it.
Sheet sheets[] = {
    {2051, 2082, 1, 0, Release::After2057, nullptr, nullptr, 0},
    {2151, 2211, 3, 2, Release::OnLowMemory, nullptr, nullptr, 0},
    {2001, 2007, 5, 4, Release::After2006, nullptr, nullptr, 0},
    {2146, 2150, 9, 8, Release::OnLowMemory, nullptr, nullptr, 0},
    {2128, 2141, 11, 10, Release::OnLowMemory, nullptr, nullptr, 0},
    {2009, 2017, 13, 12, Release::OnLowMemory, nullptr, nullptr, 0},
    {3084, 3127, 19, 18, Release::OnLowMemory, nullptr, nullptr, 0},
};

struct Picture {
    uint16_t id;
    int file;
    SDL_Surface* image;
};
Picture pictures[] = {{2018, 16, nullptr}, {2122, 20, nullptr}};

// Slot n holds the picture whose file name starts with the number 27 + n, so the 100 slots stand
// for 27 to 126.
SDL_Surface* cache[BitmapCacheSlots] = {};

uint64_t (*memoryProbe)() = nullptr;

constexpr int ScreenPixels = 240 * 320;

Sheet* FindSheet(uint16_t id) {
    for (Sheet& sheet : sheets) {
        if (id >= sheet.first && id <= sheet.last) return &sheet;
    }
    return nullptr;
}

Picture* FindPicture(uint16_t id) {
    for (Picture& picture : pictures) {
        if (picture.id == id) return &picture;
    }
    return nullptr;
}

// Works on a sheet that was never loaded too, since free accepts null. Clearing the members is
// what makes the next draw load the sheet again.
void ReleaseSheet(Sheet& sheet) {
    if (sheet.image) SDL_FreeSurface(sheet.image);
    free(sheet.frames);
    sheet.image = nullptr;
    sheet.frames = nullptr;
    sheet.frameCount = 0;
}

// The file is opened and closed for each step, so the steps already passed are handed to the
// system before the next one starts.
void Trace(bool traced, int step) {
    if (!traced) return;
    FILE* file = platform::OpenDeviceRootFile("123.txt", "at");
    if (!file) return;
    fprintf(file, "frep %d\n", step);
    fclose(file);
}

// Called only while the image is null; the frame table is read only once the image has loaded, so
// a missing image leaves the sheet as it was.
void LoadSheet(Sheet& sheet, bool traced) {
    const std::string imagePath = runtime::DataFilePath(sheet.imageFile);
    const std::string tablePath = runtime::DataFilePath(sheet.tableFile);
    Trace(traced, 1);
    sheet.image = LoadImage(imagePath.c_str());
    Trace(traced, 2);
    if (!sheet.image) return;
    sheet.frames = LoadFrameTable(tablePath.c_str(), &sheet.frameCount);
    if (sheet.frameCount == 0) {
        // Without its frames the sheet draws nothing; the next draw tries again.
        fprintf(stderr, "Couldn't load frame table %s\n", tablePath.c_str());
        // Freeing the image as well keeps the rule that a sheet with an image has frames, and
        // makes the null image test trigger the retry.
        ReleaseSheet(sheet);
    }
}

// The cache slot of an index bitmap, loaded when empty; null when the index does not
// name a usable picture.
SDL_Surface* IndexBitmap(uint16_t id) {
    // Initialised to zeros so that the name is a valid empty string whatever the lookup leaves in
    // it.
    char name[runtime::BitmapNameSize] = {};
    if (!runtime::BitmapFileName(id, name, sizeof name)) {
        // Id 0 is "no picture" (an unset skin word): nothing to draw, nothing to say.
        if (id == 0) return nullptr;
        fprintf(stderr, "Bitmap %u is not in the bitmap index\n", id);
        return nullptr;
    }
    int number = 0;
    // The leading digits choose the slot, so "031.bmp" gives 31 and slot 4. The range test must
    // come before the array is indexed, and refusing both kinds of slash keeps the name from
    // leading into another directory.
    if (sscanf(name, "%d", &number) != 1 || number < FirstCachedNumber ||
        number >= FirstCachedNumber + BitmapCacheSlots || strchr(name, '/') || strchr(name, '\\')) {
        fprintf(stderr, "Bitmap %u has an unusable file name \"%s\"\n", id, name);
        return nullptr;
    }
    // A reference, so that the loaded surface lands in the cache itself. A failed load leaves the
    // slot null and is tried again on the next request; the caller must not free the result.
    SDL_Surface*& slot = cache[number - FirstCachedNumber];
    if (!slot) slot = LoadImage(runtime::DataPath(name).c_str());
    return slot;
}

void StoreSize(int16_t* width, int16_t* height, int w, int h) {
    if (width) *width = int16_t(w);
    if (height) *height = int16_t(h);
}

void DrawFromSheet(Sheet& sheet, uint16_t id, int16_t x, int16_t y, int16_t* width,
                   int16_t* height) {
    // Only the sheet with the After2006 rule writes trace steps; for the other sheets each Trace
    // call returns at once.
    const bool traced = sheet.release == Release::After2006;
    Trace(traced, 0);
    if (!sheet.image) LoadSheet(sheet, traced);
    Trace(traced, 3);
    // Frames count from the sheet's first id: 2153 in the sheet starting at 2151 is frame 2.
    const int frame = id - sheet.first;
    const bool present = sheet.image && frame < sheet.frameCount;
    if (present) {
        BlitFrame(sheet.frames[frame], x, y, sheet.image);
    } else if (sheet.image) {
        // Only a table shorter than the ids drawn from it gets here.
        fprintf(stderr, "Bitmap %u: frame %d is missing from data file %02d\n", id, frame,
                sheet.tableFile);
    }
    Trace(traced, 4);
    if (width) {
        Trace(traced, 5);
        if (present) {
            StoreSize(width, height, sheet.frames[frame].w, sheet.frames[frame].h);
        } else {
            StoreSize(width, height, 0, 0);
        }
    }
    Trace(traced, 6);
    // The release comes after the blit and after the size was stored, because both read the frames
    // that ReleaseSheet frees. Drawing 2057 or 2006 again loads the whole sheet anew.
    if (sheet.release == Release::After2057 && id == 2057) ReleaseSheet(sheet);
    if (sheet.release == Release::After2006 && id == 2006) {
        Trace(traced, 7);
        ReleaseSheet(sheet);
        Trace(traced, 8);
    }
    Trace(traced, 9);
}

}  // namespace

// The sheets are asked first, then the pictures, and only ids in neither reach the bitmap index.
// Sheet frames go to x and y as given, while a full-screen picture is drawn at 0, 0 whatever the
// position.
void DrawBitmapById(uint16_t id, int16_t x, int16_t y, int16_t* width, int16_t* height,
                    bool absolute) {
    if (Sheet* sheet = FindSheet(id)) {
        DrawFromSheet(*sheet, id, x, y, width, height);
        return;
    }
    if (Picture* picture = FindPicture(id)) {
        if (!picture->image)
            picture->image = LoadImage(runtime::DataFilePath(picture->file).c_str());
        BlitAt(picture->image, 0, 0);
        return;
    }
    // Index bitmaps are placed from the active form's corner: with a form at y 200, a y of 10
    // becomes 210. Callers that hold screen coordinates pass absolute as true to skip this.
    if (!absolute) {
        runtime::Rect origin = {0, 0, 0, 0};
        runtime::GetActiveFormBounds(origin);
        x = int16_t(x + origin.x);
        y = int16_t(y + origin.y);
    }
    SDL_Surface* image = IndexBitmap(id);
    if (!image) {
        if (width) StoreSize(width, height, 0, 0);
        return;
    }
    BlitSized(image, x, y, uint16_t(image->w), uint16_t(image->h));
    if (width) StoreSize(width, height, image->w, image->h);
}

void DrawBitmapAtOrigin(uint16_t id) {
    DrawBitmapById(id, 0, 0, nullptr, nullptr, false);
}

// Asking for a size loads the image if needed and leaves it loaded, since the release rules tied
// to drawing 2057 and 2006 are not applied here.
int GetBitmapSize(uint16_t id, int16_t* width, int16_t* height) {
    // Zeroed first, so that each path that finds no image can simply return.
    StoreSize(width, height, 0, 0);
    if (Sheet* sheet = FindSheet(id)) {
        if (!sheet->image) LoadSheet(*sheet, false);
        const int frame = id - sheet->first;
        if (sheet->image && frame < sheet->frameCount) {
            StoreSize(width, height, sheet->frames[frame].w, sheet->frames[frame].h);
        }
        return 1;
    }
    if (Picture* picture = FindPicture(id)) {
        if (!picture->image)
            picture->image = LoadImage(runtime::DataFilePath(picture->file).c_str());
        if (picture->image) StoreSize(width, height, picture->image->w, picture->image->h);
        return 1;
    }
    if (SDL_Surface* image = IndexBitmap(id)) StoreSize(width, height, image->w, image->h);
    return 1;
}

// Frees one sheet at a time and stops as soon as 3500000 bytes are available; the cached index
// pictures go only if the sheets were not enough. The two sheets that release themselves and the
// full-screen pictures are left alone.
void ReleaseImageMemory() {
    static const uint16_t order[] = {2151, 2146, 2128, 2009, 3084};
    for (uint16_t first : order) {
        // Each id in the list is the first id of a table row, which is why the result is used
        // without a null test. Keep the two in step when the ranges change.
        Sheet* sheet = FindSheet(first);
        // A sheet that is not loaded would free nothing, so the memory is not measured for it.
        if (!sheet->image && !sheet->frames) continue;
        ReleaseSheet(*sheet);
        if (HasFreeMemory(3500000)) return;
    }
    for (SDL_Surface*& slot : cache) {
        if (slot) SDL_FreeSurface(slot);
        slot = nullptr;
    }
}

// Either id may lie outside the sheets; its pointer is then null and matches no sheet. The
// background is looked up in all three stores, because it may be a sheet frame, a picture or an
// index bitmap.
void KeepOnlyPicturesOf(uint16_t firstButtonBitmap, uint16_t background) {
    const Sheet* buttons = FindSheet(firstButtonBitmap);
    const Sheet* behind = FindSheet(background);
    for (Sheet& sheet : sheets) {
        // The traced sheet keeps its own rule: it goes when 2006 is drawn.
        if (&sheet == buttons || &sheet == behind || sheet.release == Release::After2006) continue;
        ReleaseSheet(sheet);
    }
    for (Picture& picture : pictures) {
        if (picture.id == background || !picture.image) continue;
        SDL_FreeSurface(picture.image);
        picture.image = nullptr;
    }
    // Index pictures of a quarter screen and more are screens' own (the splash, the start
    // screen); the small ones (skins, pointers, faces) serve every screen and stay.
    SDL_Surface* kept = nullptr;
    char name[runtime::BitmapNameSize] = {};
    int number = 0;
    // Reads the number as IndexBitmap does, but only looks into the cache: a background that is
    // not loaded yet is not loaded here.
    if (runtime::BitmapFileName(background, name, sizeof name) && sscanf(name, "%d", &number) == 1 &&
        number >= FirstCachedNumber && number < FirstCachedNumber + BitmapCacheSlots)
        kept = cache[number - FirstCachedNumber];
    for (SDL_Surface*& slot : cache) {
        // The limit is 76800 / 4 = 19200 pixels, so a 160 x 120 picture is released and a 100 x
        // 100 one stays.
        if (!slot || slot == kept || slot->w * slot->h < ScreenPixels / 4) continue;
        SDL_FreeSurface(slot);
        slot = nullptr;
    }
}

bool HasFreeMemory(uint32_t threshold) {
    const uint64_t available = memoryProbe ? memoryProbe() : platform::AvailablePhysicalMemory();
    return available >= threshold;
}

void SetMemoryProbe(uint64_t (*probe)()) {
    memoryProbe = probe;
}

void ReleaseAllBitmaps() {
    for (Sheet& sheet : sheets) ReleaseSheet(sheet);
    for (Picture& picture : pictures) {
        if (picture.image) SDL_FreeSurface(picture.image);
        picture.image = nullptr;
    }
    for (SDL_Surface*& slot : cache) {
        if (slot) SDL_FreeSurface(slot);
        slot = nullptr;
    }
}

// Knows sheets and pictures only; an index bitmap answers false even while it is cached.
bool IsSheetLoaded(uint16_t id) {
    if (Sheet* sheet = FindSheet(id)) return sheet->image != nullptr;
    if (Picture* picture = FindPicture(id)) return picture->image != nullptr;
    return false;
}

uint64_t LoadedImageBytes() {
    uint64_t total = 0;
    // Counts whole rows by pitch, padding included, and widens to 64 bits before multiplying. The
    // frame tables are added to the total as well.
    auto add = [&](SDL_Surface* s) {
        if (s) total += uint64_t(s->pitch) * s->h;
    };
    for (Sheet& sheet : sheets) {
        add(sheet.image);
        total += uint64_t(sheet.frameCount) * sizeof(FrameRect);
    }
    for (Picture& picture : pictures) add(picture.image);
    for (SDL_Surface* slot : cache) add(slot);
    return total;
}

}  // namespace screen
