// The battle frame's mouse pass: devices and hotspots into one record, what
// lies under the cursor, the click machine and the box gesture.
#include "battle/input/mouse_input.h"

#include <algorithm>

#include "battle/screen/battle_screen.h"
#include "battle/screen/minimap.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/screen_composition.h"
#include "battle/input/selection.h"
#include "engine/anim_sequencer.h"
#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/movement/route_table.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/sight/targeting.h"
#include "world/looks/sprite_parts.h"

// Works out what lies under the cursor and follows the selection box from press to release,
// leaving its results in the shared `mouseState`. `mapHitTest` clears the last frame's hit, then
// tries arrow keys, hotspots and minimap before the map itself, where route handles come before
// objects and objects before remembered buildings. It needs the frame's input polled, the hotspots
// updated and the cursor's x already made relative to the viewport. The click machine runs after
// it, because `finishSelectionBox` falls back on the hit kind when the box was too small.
tMouseState mouseState;
tMouseInputHooks mouseInputHooks;

namespace mouse_hit {

constexpr int32_t kCellW = 48, kCellH = 24;
// The two special sight values; `inSight` counts any other value as seen.
constexpr uint8_t kUnexploredSight = 255, kFoggedSight = 0;
constexpr int32_t kCloakerType = 10;
constexpr int32_t kRouteEditorMode = 14;
constexpr int32_t kRoutesPerPlayer = 12;
constexpr int32_t kBoxStartPixels = 4;

// Waypoint handle mask: first and last hit column of each of a cell's 24 rows.
constexpr uint8_t kHandleFirst[kCellH] = {255, 14, 11, 9, 7, 5, 4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 3, 4, 5, 7, 9, 11, 14, 255};
// Rows 0 and 23 pair a first column of 255 with a last of 0, so no column can match. Row 1 accepts
// columns 14 to 33.
constexpr uint8_t kHandleLast[kCellH] = {0, 33, 36, 38, 40, 42, 43, 44, 45, 45, 45, 45, 45, 45, 45, 45, 44, 43, 42, 40, 38, 36, 33, 0};

// The neighbour orders of the map and the minimap.
constexpr int kMapDx[9] = {0, 0, 1, -1, 1, -1, 1, 0, -1};
// The cell itself comes first and the row above last. The first hit wins, so this order settles
// which of several overlapping pictures is taken.
constexpr int kMapDy[9] = {0, 1, 0, 0, 1, 1, -1, -1, -1};
constexpr int kMiniDx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
// The cell itself first, then its neighbours clockwise from the one above.
constexpr int kMiniDy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};

bool helpChoosing() { return mouseInputHooks.helpChoosing && mouseInputHooks.helpChoosing(); }
bool fogOff() { return interf && interf->revealMap != 0; }
// Leaves out the outermost ring of cells: on a map 100 cells wide, x runs from 1 to 98.
bool inBorder(int x, int y) { return x >= 1 && y >= 1 && x <= battleMapSize.width - 2 && y <= battleMapSize.height - 2; }
// Without `lista` each cell reads as 1, which is explored and in sight.
uint8_t sightOf(int x, int y) { return lista ? lista->sightAt(x, y) : 1; }
bool explored(int x, int y) { return sightOf(x, y) != kUnexploredSight; }
bool inSight(int x, int y) { return fogOff() || (sightOf(x, y) != kUnexploredSight && sightOf(x, y) != kFoggedSight); }
bool isDecorationState(const tObject& o) { return o.state == ST_DD_STATIC || o.state == ST_DD_INFRA; }
int32_t originX() { return videoControl ? videoControl->scrollCellX * kCellW : 0; }
int32_t originY() { return videoControl ? videoControl->scrollCellY * kCellH : 0; }
bool routeEditorOpen() { return interf && interf->interfaceMode == kRouteEditorMode; }

bool airCounts(uint16_t id) { return airObjectShows(id); }

bool groundCounts(uint16_t id, int x, int y) {
    tObject& o = objectPool[id];
    if (isHidden(o)) return false;
    // Flags and boxes count only while their cell is in sight, even if it has been explored.
    if ((o.state == ST_FLAG || o.state == ST_BOX) && !inSight(x, y)) return false;
    return !isDecorationState(o) || helpChoosing();
}

bool spriteHit(uint16_t id, int32_t px, int32_t py) {
    const tObject& o = objectPool[id];
    return typeClickHit(o.tipo, o.xPix, o.yPix + o.altitude, px, py);
}

void setObjectHit(uint16_t id) {
    mouseState.hitObject = id;
    mouseState.hitKind = canPlayerAttack(PLAYER_LOCAL, id) ? HIT_FOE : HIT_FRIEND;
}

// Looks through the cursor's cell and its eight neighbours, since a picture can reach beyond the
// cell its object stands in. The cursor must lie on the picture itself, and within a cell the air
// object is tried before the ground one.
bool hitObjectAt(int32_t px, int32_t py, int cx, int cy) {
    if (!cellGrid) return false;
    for (int k = 0; k < 9; ++k) {
        const int x = cx + kMapDx[k], y = cy + kMapDy[k];
        if (!inBorder(x, y)) continue;
        const uint16_t air = cellGrid->objAer(x, y), ground = cellGrid->objTer(x, y);
        for (uint16_t id : {air, ground}) {
            if (!id || !spriteHit(id, px, py)) continue;
            // Comparing with `air` tells which layer the id came from, and so which visibility
            // rule applies.
            if (id == air ? !airCounts(id) : !groundCounts(id, x, y)) continue;
            setObjectHit(id);
            return true;
        }
    }
    return false;
}

// Scenery the player cannot act on is no target outside help mode.
bool ghostIgnored(int32_t type) {
    if (helpChoosing() || !isDecorationType(type)) return false;
    const uint8_t kind = typeInfoOrEmpty(type).decorationKind;
    return kind == 0 || kind == 3;
}

// Clearing the object keeps the two results exclusive: after a ghost hit, `hitObject` is 0.
void setGhost(const tGhost& g) {
    mouseState.hitGhost = tGhostHit{g.owner, g.type, g.xCel, g.yCel, g.xPix, g.yPix, g.altitude};
    mouseState.hitObject = 0;
}

bool ghostIsFoe(uint8_t owner) {
    // The relation is asked from the owner towards the local player, not the other way round.
    return players && players->relation(owner, PLAYER_LOCAL) == STATUS_ENEMY;
}

void hitGhostAt(int32_t px, int32_t py, int cy) {
    if (!ghostBuildings) return;
    // Pictures rise above their footprint: rows below the cursor may reach it.
    const int rowFirst = std::max(0, cy - 1), rowLast = std::min(battleMapSize.height - 1, cy + 6);
    const tGhost* g = ghostBuildings->hitTest(px, py, rowFirst, rowLast);
    if (!g) return;
    // A record that still names an object and is not hidden counts as a hit on that object. If it
    // is a decoration outside help mode, the search ends here and the hit stays plain ground.
    if (g->id != 0 && !g->hidden && isObjectIdInRange(g->id)) {
        if (!isDecorationState(objectPool[g->id]) || helpChoosing()) setObjectHit(g->id);
        return;
    }
    if (ghostIgnored(g->type)) return;
    setGhost(*g);
    mouseState.hitKind = ghostIsFoe(g->owner) ? HIT_GHOST_FOE : HIT_GHOST;
}

bool handleHit(int32_t px, int32_t py, int cx, int cy, const tRoutePoint& p) {
    if (p.x != cx || p.y != cy) return false;
    // In the route editor the whole cell counts as the handle; elsewhere only the masked shape
    // does.
    if (routeEditorOpen()) return true;
    // `cy` is `py / kCellH`, so the row stays within 0 to 23: with py 250 and cy 10 it is 10.
    const int row = py - cy * kCellH, col = px - cx * kCellW;
    return col >= kHandleFirst[row] && col <= kHandleLast[row];
}

bool hitRouteHandle(int32_t px, int32_t py, int cx, int cy) {
    const bool shown = routeEditorOpen() || (mouseInputHooks.showRoutes && mouseInputHooks.showRoutes());
    if (!shown || !interf || !routeHandlesHittable(interf->orderMode) || !players) return false;
    // The fallback 255 matches none of the route numbers 0 to 11, so no route is skipped as the
    // edited one.
    const int edited = screenInterfaceHooks.editedRoute ? screenInterfaceHooks.editedRoute() : 255;
    const int player = players->localPlayer();
    for (int r = 0; r < kRoutesPerPlayer; ++r) {
        const int n = routeTable.length(player, r);
        if (n < 2 || (r == edited && !helpChoosing())) continue;
        // Only the two ends of a route are handles. Where several share a cell, the lowest route
        // wins, and its start before its end.
        for (int i : {0, n - 1}) {
            tRoutePoint p{};
            if (!routeTable.point(player, r, i, p) || !handleHit(px, py, cx, cy, p)) continue;
            mouseState.hitKind = HIT_WAYPOINT;
            mouseState.hitRoute = uint8_t(r);
            mouseState.hitWaypoint = uint8_t(i);
            return true;
        }
    }
    return false;
}

bool arrowKeysFire() {
    // A control that already fired this frame keeps its event, and a focused text entry keeps the
    // arrow keys.
    if (mouseState.event.hotspot != NO_HOTSPOT || !inputLib) return false;
    if (mouseInputHooks.keyboardFocused && mouseInputHooks.keyboardFocused()) return false;
    inputLib->readKeyboard(nullptr);
    const uint8_t* k = inputLib->keyState();
    const int32_t h = arrowKeyHotspot(k[0xC8] != 0, k[0xCD] != 0, k[0xD0] != 0, k[0xCB] != 0);
    if (h == NO_HOTSPOT) return false;
    // Both fields are set so that the rest of the frame sees the arrow keys as an ordinary
    // hotspot; the click machine turns the event into a hotspot click.
    mouseState.event.hotspot = mouseState.hotspotUnder = h;
    return true;
}

void hitMinimap() {
    // Set before the early returns: a press on the hotspot but off the image still counts as a
    // minimap hit, with the class left at nothing.
    mouseState.hitKind = HIT_MINIMAP;
    mouseState.minimapClass = MINI_NOTHING;
    const cMinimap* mini = battleMinimap();
    if (!mini) return;
    int32_t dx = 0, dy = 0;
    minimapPixelUnderCursor(*mini, dx, dy);
    // The hotspot may be larger than the image: pixels outside it name no cell.
    if (dx < 0 || dy < 0 || dx >= mini->width() || dy >= mini->height()) return;
    mouseState.minimapClass = minimapHitTest(mini->pixelToCellX(dx), mini->pixelToCellY(dy));
}

// The cursor's map pixel, or false when it lies outside the map area.
bool cursorMapPixel(int32_t& px, int32_t& py) {
    const int32_t x = mouseState.input.x, y = mouseState.input.y;
    if (!videoControl || x < 0 || x >= videoControl->viewWidth || x >= 1024) return false;
    // The cursor's x is relative to the viewport while the panel outline is indexed by screen
    // column, so the offset is added back. Both checks against 1024 come before the outline is
    // read.
    const int32_t column = x + videoControl->viewX;
    if (column < 0 || column >= 1024) return false;
    if (y < videoControl->panel.mapTop[column] || y >= videoControl->panel.mapBottom[column]) return false;
    px = originX() + x;
    py = originY() + y;
    return true;
}

void hitMap() {
    int32_t px = 0, py = 0;
    if (!cursorMapPixel(px, py)) return;
    // Ground is the default that later tests overwrite, so each early return below leaves a ground
    // hit.
    mouseState.hitKind = HIT_GROUND;
    const int cx = px / kCellW, cy = py / kCellH;
    // A map smaller than the view leaves pixels beyond its last cell.
    if (cx >= battleMapSize.width || cy >= battleMapSize.height) return;
    if (hitRouteHandle(px, py, cx, cy)) return;
    // With the route editor open, only handles can be hit, unless help is choosing a subject.
    if (routeEditorOpen() && !helpChoosing()) return;
    if (!fogOff() && !explored(cx, cy)) return;
    if (hitObjectAt(px, py, cx, cy)) return;
    hitGhostAt(px, py, cy);
}

}  // namespace mouse_hit

// A cloaked unit of another side shows only to its allies (one's own included).
bool airObjectShows(uint16_t id) {
    tObject& o = objectPool[id];
    if (isHidden(o)) return false;
    // The cloak matters only for type 10 with a nonzero `kindArea1[0]`; such a unit still shows to
    // its allies.
    return o.tipo != mouse_hit::kCloakerType || o.kindArea1[0] == 0 || isAlliedToPlayer(PLAYER_LOCAL, id);
}


// Packs the keys into a 4-bit index: up 8, right 4, down 2, left 1. Up and right give 12, which is
// hotspot 1. Opposite keys cancel: left and right give 5, no hotspot, while up with both of them
// gives 13, hotspot 0, the same as up alone.
int32_t arrowKeyHotspot(bool up, bool right, bool down, bool left) {
    using namespace mouse_hit;
    static constexpr int32_t N = NO_HOTSPOT;
    static constexpr int32_t table[16] = {N, 9, 6, 8, 3, N, 5, 6, 0, 11, N, 9, 1, 0, 3, N};
    return table[(up ? 8 : 0) + (right ? 4 : 0) + (down ? 2 : 0) + (left ? 1 : 0)];
}

void minimapPixelUnderCursor(const cMinimap& minimap, int32_t& px, int32_t& py) {
    // The record's x is the viewport's; the minimap stands on the screen.
    px = mouseState.input.x + (videoControl ? videoControl->viewX : 0) - minimap.originX();
    py = mouseState.input.y - minimap.originY();
}

int routeHandlesHittable(int32_t orderMode) {
    using namespace mouse_hit;
    switch (orderMode) {
    case 17: case 20: case 21: case 25: case 27: case 349: case 0xFFFF: return 1;
    default: return 0;
    }
}

void mapHitTest() {
    using namespace mouse_hit;
    tMouseState& m = mouseState;
    m.hitKind = HIT_NONE;
    m.minimapClass = MINI_NOTHING;
    // Runs first because the arrow keys win over whatever the cursor lies on, the minimap
    // included.
    const bool arrows = arrowKeysFire();
    m.hitObject = 0;
    m.hitGhost = tGhostHit{};
    m.hitRoute = kNoHitRoute;
    m.hitWaypoint = 0;
    if (arrows) {
        m.hitKind = HIT_HOTSPOT;
        return;
    }
    // A hotspot that fired takes precedence over the one merely under the cursor.
    const int32_t shown = m.event.hotspot != NO_HOTSPOT ? m.event.hotspot : m.hotspotUnder;
    if (shown == kMinimapHotspot) return hitMinimap();
    if (shown != NO_HOTSPOT) {
        m.hitKind = HIT_HOTSPOT;
        return;
    }
    hitMap();
}

// Returns the class and leaves the object or remembered building in `mouseState`, clearing both
// first so that neither survives from an earlier test. Neighbouring cells are searched too, so the
// find may lie one cell away from the pressed one.
int32_t minimapHitTest(int32_t cellX, int32_t cellY) {
    using namespace mouse_hit;
    mouseState.hitObject = 0;
    mouseState.hitGhost = tGhostHit{};
    for (int k = 0; k < 9; ++k) {
        const int x = cellX + kMiniDx[k], y = cellY + kMiniDy[k];
        if (!inBorder(x, y) || !explored(x, y)) continue;
        // Explored cells out of sight offer only remembered buildings; live objects are looked up
        // only in cells in sight.
        if (!inSight(x, y)) {
            const tGhost* g = ghostBuildings ? ghostBuildings->findAt(x, y) : nullptr;
            if (!g || ghostIgnored(g->type)) continue;
            setGhost(*g);
            return ghostIsFoe(g->owner) ? MINI_GHOST_FOE : MINI_GHOST;
        }
        if (!cellGrid) continue;
        uint16_t id = cellGrid->objAer(x, y);
        if (!id) id = cellGrid->objTer(x, y);
        if (!id || (isDecorationState(objectPool[id]) && !helpChoosing())) continue;
        mouseState.hitObject = id;
        return canPlayerAttack(PLAYER_LOCAL, id) ? MINI_FOE : MINI_FRIEND;
    }
    return MINI_NOTHING;
}

void beginSelectionBox() {
    using namespace mouse_hit;
    if (!interf) return;
    interf->boxArmed = 1;
    interf->boxDragging = 0;
    // The anchor is kept in map pixels and the cursor in viewport pixels, so the anchor stays on
    // its spot of the map while the view scrolls.
    interf->boxAnchorX = originX() + mouseState.input.x;
    interf->boxAnchorY = originY() + mouseState.input.y;
    interf->boxCursorX = mouseState.input.x;
    interf->boxCursorY = mouseState.input.y;
}

void dragSelectionBox() {
    using namespace mouse_hit;
    if (!interf) return;
    interf->boxCursorX = mouseState.input.x;
    interf->boxCursorY = mouseState.input.y;
    // Once dragging has begun it stays on, even if the cursor returns to the anchor.
    if (interf->boxDragging) return;
    // Measured on the map, so scrolling counts as movement: one cell sideways with the cursor
    // still gives 48 pixels, above the threshold of 4.
    const int32_t dx = originX() + mouseState.input.x - interf->boxAnchorX;
    const int32_t dy = originY() + mouseState.input.y - interf->boxAnchorY;
    if (std::abs(dx) >= kBoxStartPixels || std::abs(dy) >= kBoxStartPixels) interf->boxDragging = 1;
}

// `endSelectionBox` has three outcomes: a positive count fills the click list, 0 ends the gesture
// without a click, and a negative value falls through to a single click.
void finishSelectionBox() {
    using namespace mouse_hit;
    tMouseState& m = mouseState;
    const int32_t n = endSelectionBox(m.input.x, m.input.y, m.clickList, kClickListSize);
    if (n > 0) {
        m.clickCount = n;
        m.clickKind = CLICK_BOX;
        return;
    }
    if (n == 0) return;
    // Too small for a box: the press was a click on what lies under the cursor.
    if (m.hitKind == HIT_FRIEND || m.hitKind == HIT_FOE) m.clickKind = CLICK_OBJECT;
    else if (m.hitKind == HIT_GHOST || m.hitKind == HIT_GHOST_FOE) m.clickKind = CLICK_GHOST;
    else return;
    // After a ghost hit this is 0 although the count is 1; the building itself is in `hitGhost`.
    m.clickList[0] = m.hitObject;
    m.clickCount = 1;
}
