// The end of the selection-box gesture: which objects the released box holds.
#include <algorithm>

#include "battle/commands/bat_info.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "objects/object.h"
#include "objects/order.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"

namespace {

// Map pixels per cell; the box is measured in map pixels, and dividing by these turns its edges
// into cells.
constexpr int32_t kBoxCellW = 48, kBoxCellH = 24;
constexpr uint8_t kUnseenCell = 255, kFoggedCell = 0;

bool cellSeenNow(int x, int y) {
    // Without sight data each cell reads as 1, so it passes under either fog setting.
    const uint8_t s = lista ? lista->sightAt(x, y) : 1;
    return localView.fogOfWar ? s != kUnseenCell && s != kFoggedCell : s != kUnseenCell;
}

bool boxTakesGround(uint16_t id, int x, int y) {
    tObject& o = objectPool[id];
    if (isHidden(o) || o.state == ST_DD_STATIC || o.state == ST_DD_INFRA) return false;
    // Flags and boxes show wherever they were once seen; the box takes them only in sight.
    return (o.state != ST_FLAG && o.state != ST_BOX) || cellSeenNow(x, y);
}

}  // namespace

int32_t endSelectionBox(int32_t cursorX, int32_t cursorY, uint16_t* list, int32_t capacity) {
    if (!interf) return -1;
    // The gesture is disarmed before any return, so a release that turns out to be a click ends it
    // too.
    interf->boxArmed = 0;
    interf->boxDragging = 0;
    interf->boxCursorX = cursorX;
    interf->boxCursorY = cursorY;
    // The anchor is held in map pixels and the cursor in view pixels, so the scroll origin is
    // added first: with scrollCellX 10, cursor 100 becomes 580.
    const int32_t originX = videoControl ? videoControl->scrollCellX * kBoxCellW : 0;
    const int32_t originY = videoControl ? videoControl->scrollCellY * kBoxCellH : 0;
    const int32_t mapX = originX + cursorX, mapY = originY + cursorY;
    const int32_t left = std::min(interf->boxAnchorX, mapX), right = std::max(interf->boxAnchorX, mapX);
    const int32_t top = std::min(interf->boxAnchorY, mapY), bottom = std::max(interf->boxAnchorY, mapY);
    // Both spans must be within 3 pixels to count as a click; 4 by 0 is already a box.
    if (right - left <= 3 && bottom - top <= 3) return -1;
    if (!cellGrid) return 0;
    // Cells outside the map are never read, however far the cursor went.
    const int x0 = std::max(0, left / kBoxCellW), x1 = std::min(battleMapSize.width - 1, right / kBoxCellW);
    const int y0 = std::max(0, top / kBoxCellH), y1 = std::min(battleMapSize.height - 1, bottom / kBoxCellH);
    int32_t n = 0;
    // The limit is tested before a cell and a cell can add two ids, so n may pass from 4093 to
    // 4095, the "+ 2" the header allows for.
    for (int y = y0; y <= y1 && n <= kBoxListLimit; ++y) {
        for (int x = x0; x <= x1 && n <= kBoxListLimit; ++x) {
            const uint16_t air = cellGrid->objAer(x, y), ground = cellGrid->objTer(x, y);
            if (air && n < capacity && airObjectShows(air)) list[n++] = air;
            if (ground && n < capacity && boxTakesGround(ground, x, y)) list[n++] = ground;
        }
    }
    return n;
}
