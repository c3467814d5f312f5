/*
 * Turns the ids of objects on the active form into rectangles, draw batches and bitmap positions.
 * Each lookup goes through TableObjectBounds, which asks the active form afresh, so nothing is
 * kept between calls and a change of form takes effect at once.
 */
#include "game/table_draw.h"

#include <algorithm>

#include "runtime/forms.h"
#include "screen/bitmaps.h"
#include "screen/draw.h"

namespace game {

runtime::Rect TableObjectBounds(uint16_t id) {
    runtime::Form* form = runtime::GetActiveForm();
    if (!form) return runtime::Rect{0, 0, 0, 0};
    return runtime::GetObjectBoundsById(form, id);
}

// A negative width or height becomes 0, as the cast to Uint16 would turn -1 into 65535.
SDL_Rect ToSdlRect(const runtime::Rect& r) {
    return SDL_Rect{r.x, r.y, static_cast<Uint16>(std::max<int16_t>(r.width, 0)),
                    static_cast<Uint16>(std::max<int16_t>(r.height, 0))};
}

void BeginBatchOver(std::initializer_list<uint16_t> ids) {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (uint16_t id : ids) {
        runtime::Rect r = TableObjectBounds(id);
        // Objects without area are left out: the zero rectangle given when no form is active would
        // stretch the batch to the screen's corner.
        if (r.width <= 0 || r.height <= 0) continue;
        if (!any) {
            left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
            any = true;
        } else {
            left = std::min<int>(left, r.x);
            top = std::min<int>(top, r.y);
            right = std::max<int>(right, r.x + r.width);
            bottom = std::max<int>(bottom, r.y + r.height);
        }
    }
    SDL_Rect rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                  static_cast<Uint16>(right - left), static_cast<Uint16>(bottom - top)};
    screen::BeginDrawBatch(rect);
}

void DrawBitmapAtObject(uint16_t bitmapId, uint16_t objectId) {
    runtime::Rect r = TableObjectBounds(objectId);
    screen::DrawBitmapById(bitmapId, r.x, r.y);
}

}  // namespace game
