// Small drawing helpers of the game table: object bounds and batches over objects.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <initializer_list>

#include "runtime/event_queue.h"

namespace game {

runtime::Rect TableObjectBounds(uint16_t id);
SDL_Rect ToSdlRect(const runtime::Rect& r);
// Opens a draw batch over the smallest rectangle holding every object given.
void BeginBatchOver(std::initializer_list<uint16_t> ids);
// Bitmap drawn at an object's top-left corner.
void DrawBitmapAtObject(uint16_t bitmapId, uint16_t objectId);

}  // namespace game
