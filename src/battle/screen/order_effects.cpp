// The order-feedback markers: adding them for the pending order, ageing and
// ending them each frame, and their share of the screen's draw lists.
#include "battle/screen/order_effects.h"

#include <algorithm>

#include "base/const_table.h"
#include "base/timer_lib.h"
#include "battle/screen/battle_screen.h"
#include "battle/commands/running_battle.h"
#include "battle/screen/dirty_cells.h"
#include "battle/screen/draw_lists.h"
#include "battle/screen/minimap.h"
#include "battle/input/mouse_input.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/screen_composition.h"
#include "battle/commands/command_messages.h"
#include "battle/screen/area_preview.h"
#include "battle/commands/local_player.h"
#include "engine/graphics_lib.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/movement/route_table.h"
#include "world/player_table.h"
#include "world/looks/sprite_parts.h"

tOrderEffectsHooks orderEffectsHooks;
cOrderEffects* orderEffects = nullptr;

namespace {

constexpr int32_t kMarkGroundSpriteConstant = 140, kMarkGroundFramesConstant = 141;
constexpr int32_t kMarkCellW = kScreenCellWidth, kMarkCellH = kScreenCellHeight;
constexpr uint8_t kMarkNoGroupNumber = 255;

int32_t markScrollX() { return videoControl ? videoControl->scrollCellX * kMarkCellW : 0; }
int32_t markScrollY() { return videoControl ? videoControl->scrollCellY * kMarkCellH : 0; }

// The ground animation's frames; a table that says 0 or less still plays one
// frame rather than dividing by it.
int32_t markGroundFrames() { return std::max(1, constant32(kMarkGroundFramesConstant, 1)); }

// The sprite of a ground marker's frame, -1 when the banks hold none.
int32_t groundSprite(int32_t frame) {
    const int32_t sprite = constant32(kMarkGroundSpriteConstant, -1) + frame;
    return graphicsLib && sprite >= 0 && sprite < graphicsLib->spriteCount() ? sprite : -1;
}

// A ground marker's box: its cell, grown to the picture of its frame and of
// the frame that comes next (a picture may be larger than a cell), so that
// marking the box erases whatever the marker drew.
void groundMarkerSize(const tOrderMarker& m, int32_t& w, int32_t& h) {
    w = kMarkCellW, h = kMarkCellH;
    for (int32_t f = m.frame; f <= m.frame + 1 && f < markGroundFrames(); ++f)
        if (const int32_t sprite = groundSprite(f); sprite >= 0) {
            w = std::max<int32_t>(w, graphicsLib->sprite(sprite).width);
            h = std::max<int32_t>(h, graphicsLib->sprite(sprite).height);
        }
}

// Placements show the site itself; a marker kind left over from a pick
// without an order must not follow them.
bool markPlacementOrder(int32_t order) {
    const int32_t code = order & 0x7F;
    return code == ORDEM_BUILD || code == ORDEM_MORPH || code == ORDEM_INSTALL_MINE || code == ORDEM_INSTALL_FREEZE;
}

tOrderMarker markFreshMarker(int32_t kind, int32_t now) {
    tOrderMarker m;
    m.kind = kind;
    m.level = kind == MARKER_GROUND ? 0 : kMarkerFaintLevel;
    m.remaining = kMarkerPhaseTicks;
    m.lastTime = now;
    m.fading = 1;
    return m;
}

tAreaPreview markGhostBox(const tOrderMarker& m) {
    return tAreaPreview{0, uint16_t(m.ghost.type), m.ghost.cellX, m.ghost.cellY, true};
}

// What the remembered buildings report at a cell: 0 nothing, 1 a living
// building in sight, 2 a remembered look.
int markGhostAt(int x, int y, const tGhost** out) {
    *out = ghostBuildings ? ghostBuildings->findAt(x, y) : nullptr;
    if (!*out) return 0;
    return (*out)->id != 0 && !(*out)->hidden ? 1 : 2;
}

void markRefreshRouteLines() {
    if (orderEffectsHooks.refreshRouteLines) orderEffectsHooks.refreshRouteLines();
}


uint16_t markLocalColour() {
    if (!videoControl) return 0xFFFF;
    const int32_t c = players ? players->colour(PLAYER_LOCAL) : 0;
    return videoControl->playerColours[std::clamp(c, 0, 8)];
}

}  // namespace

int32_t cOrderEffects::now() const {
    if (clock) return clock();
    return battleTimer() ? int32_t(battleTimer()->getTicks()) : 0;
}

int cOrderEffects::findObject(uint16_t id) const {
    for (int32_t i = 0; i < count_; ++i)
        if (markers_[i].kind == MARKER_OBJECT && !markers_[i].ended && markers_[i].object == id) return i;
    return -1;
}

int cOrderEffects::append(const tOrderMarker& m) {
    if (count_ >= kOrderMarkerCapacity) return 0;
    markers_[count_++] = m;
    return count_;
}

bool cOrderEffects::hasObject(uint16_t id) const { return findObject(id) >= 0; }

bool cOrderEffects::hasRoutePoint() const {
    for (int32_t i = 0; i < count_; ++i)
        if (markers_[i].kind == MARKER_WAYPOINT && !markers_[i].ended) return true;
    return false;
}

bool cOrderEffects::hasRoutePointAt(int32_t route, int32_t waypoint) const {
    for (int32_t i = 0; i < count_; ++i) {
        const tOrderMarker& m = markers_[i];
        if (m.kind == MARKER_WAYPOINT && !m.ended && m.route == route && m.waypoint == waypoint) return true;
    }
    return false;
}

// A single selected object needs no marker on itself or on its own cell.
bool cOrderEffects::selectionOwnsTarget(int32_t kind, int32_t x, int32_t y, uint16_t object) const {
    if (!interf) return false;
    if (interf->selectionKind != SELKIND_SINGLE) return kind == MARKER_OBJECT && object == 0;
    const uint16_t self = interf->selectionSingle;
    if (kind == MARKER_OBJECT) return object == 0 || object == self;
    if (kind != MARKER_GROUND || !isObjectIdInRange(self)) return false;
    return objectPool[self].xCel == x && objectPool[self].yCel == y;
}

int cOrderEffects::add(int32_t order, int32_t kind, int32_t x, int32_t y, uint16_t object, const tGhostHit* ghost) {
    // The kind belongs to this frame's order alone: whatever happens here it
    // is spent, so a later order (a placement after a pick) never inherits it.
    if (interf) interf->pendingMarkerKind = MARKER_NONE;
    if (order == 0 || kind == MARKER_NONE || markPlacementOrder(order)) return 0;
    if (count_ >= kOrderMarkerCapacity || selectionOwnsTarget(kind, x, y, object)) return 0;
    switch (kind) {
    case MARKER_OBJECT: {
        const int running = findObject(object);
        if (running >= 0) return running + 1;
        const int slot = addObject(object);
        if (slot && battleMinimap()) battleMinimap()->blinkObject(object, 1, true);
        return slot;
    }
    case MARKER_GHOST: return addGhost(ghost);
    case MARKER_GROUND: return addGround(x, y);
    case MARKER_WAYPOINT: return addWaypoint();
    default: return 0;
    }
}

int cOrderEffects::addObject(uint16_t id) {
    const int found = findObject(id);
    if (found >= 0) return found + 1;
    tOrderMarker m = markFreshMarker(MARKER_OBJECT, now());
    m.object = id;
    return append(m);
}

int cOrderEffects::addGhost(const tGhostHit* ghost) {
    const tGhostHit g = ghost ? *ghost : mouseState.hitGhost;
    for (int32_t i = 0; i < count_; ++i) {
        const tOrderMarker& m = markers_[i];
        if (m.kind == MARKER_GHOST && !m.ended && m.ghost.cellX == g.cellX && m.ghost.cellY == g.cellY) return i + 1;
    }
    tOrderMarker m = markFreshMarker(MARKER_GHOST, now());
    m.ghost = g;
    const int slot = append(m);
    if (slot && battleMinimap()) battleMinimap()->blinkCell(g.cellX, g.cellY);
    return slot;
}

int cOrderEffects::addGround(int32_t x, int32_t y) {
    const bool minimap = mouseState.clickKind == CLICK_MINIMAP || mouseState.clickKind == CLICK_MINIMAP_RIGHT;
    const int32_t px = minimap ? x * kMarkCellW : markScrollX() + mouseState.input.x - kMarkCellW / 2;
    const int32_t py = minimap ? y * kMarkCellH : markScrollY() + mouseState.input.y - kMarkCellH / 2;
    for (int32_t i = 0; i < count_; ++i) {
        const tOrderMarker& m = markers_[i];
        if (m.kind == MARKER_GROUND && !m.ended && m.x == px && m.y == py) return i + 1;
    }
    tOrderMarker m = markFreshMarker(MARKER_GROUND, now());
    m.x = px, m.y = py;
    return append(m);
}

// The waypoint's cell is the route's own point under the cursor; a route
// that has none there (it changed since the hit test) gets no marker.
int cOrderEffects::addWaypoint() {
    const int32_t route = mouseState.hitRoute, waypoint = mouseState.hitWaypoint;
    for (int32_t i = 0; i < count_; ++i) {
        const tOrderMarker& m = markers_[i];
        if (m.kind == MARKER_WAYPOINT && !m.ended && m.route == route && m.waypoint == waypoint) return i + 1;
    }
    tRoutePoint p{};
    if (!routeTable.point(localPlayerIndex(), route, waypoint, p)) return 0;
    tOrderMarker m = markFreshMarker(MARKER_WAYPOINT, now());
    m.route = route, m.waypoint = waypoint, m.cellX = p.x, m.cellY = p.y;
    const int slot = append(m);
    if (slot) markRefreshRouteLines();
    return slot;
}

void cOrderEffects::dropObject(uint16_t id) {
    for (int32_t i = 0; i < count_; ++i)
        if (markers_[i].kind == MARKER_OBJECT && markers_[i].object == id) markers_[i].ended = 1;
}

void cOrderEffects::removeAt(int32_t i) {
    if (markers_[i].kind == MARKER_WAYPOINT) markRefreshRouteLines();
    markers_[i] = markers_[--count_];
}

void cOrderEffects::update(int32_t now) {
    for (int32_t i = 0; i < count_;) {
        tOrderMarker& m = markers_[i];
        markMarkerArea(m);
        if (m.ended) {
            removeAt(i);  // the last marker moved here is looked at next
            continue;
        }
        age(m, now);
        if (!m.ended) checkTarget(m);
        ++i;
    }
}

void cOrderEffects::age(tOrderMarker& m, int32_t now) {
    const int32_t dt = std::clamp(now - m.lastTime, 0, m.remaining);
    m.lastTime = now;
    m.remaining -= dt;
    const int32_t elapsed = kMarkerPhaseTicks - m.remaining;
    if (m.kind == MARKER_GROUND) {
        const int32_t frames = markGroundFrames(), s = m.frame + 1;
        if (elapsed < s * kMarkerPhaseTicks / frames) return;
        if (s >= frames) m.ended = 1;
        else m.frame = s;
        return;
    }
    const int32_t s = m.steps + 1;
    if (elapsed < s * kMarkerPhaseTicks / kMarkerBlinkSteps) return;
    m.steps = s;
    if (m.fading) {
        if (m.level > 0) --m.level;
        if (m.level == 0) m.fading = 0;
        return;
    }
    if (++m.level < kMarkerFaintLevel) return;
    if (++m.cycles >= kMarkerBlinkCycles) {
        m.ended = 1;
        return;
    }
    m.fading = 1, m.level = kMarkerFaintLevel, m.steps = 0, m.remaining = kMarkerPhaseTicks;
}

void cOrderEffects::checkTarget(tOrderMarker& m) const {
    if (m.kind == MARKER_OBJECT) {
        const tObject* o = ::findObject(m.object);
        const tTypeInfo* t = o ? o->info() : nullptr;
        if (!t || (t->kind != TYPEKIND_UNIT && t->kind != TYPEKIND_BUILDING) || o->state == ST_DYING) m.ended = 1;
    } else if (m.kind == MARKER_GHOST) {
        const tGhost* g = nullptr;
        const int found = markGhostAt(m.ghost.cellX, m.ghost.cellY, &g);
        if (found != 2 || g->xCel != m.ghost.cellX || g->yCel != m.ghost.cellY || g->type != m.ghost.type) m.ended = 1;
    } else if (m.kind == MARKER_WAYPOINT) {
        const int32_t n = routeTable.length(localPlayerIndex(), m.route);
        tRoutePoint p{};
        const bool endPoint = m.waypoint == 0 || m.waypoint == n - 1;
        if (n == 0 || !endPoint || !routeTable.point(localPlayerIndex(), m.route, m.waypoint, p) || p.x != m.cellX ||
            p.y != m.cellY)
            m.ended = 1;
    }
}

void markMarkerArea(const tOrderMarker& m) {
    if (!dirtyCells) return;
    switch (m.kind) {
    case MARKER_OBJECT:
        if (isObjectIdInRange(m.object)) dirtyCells->markObjectCells(m.object);
        break;
    case MARKER_GHOST: markObjectTiles(*dirtyCells, markGhostBox(m)); break;
    case MARKER_GROUND: {
        int32_t w = 0, h = 0;
        groundMarkerSize(m, w, h);
        dirtyCells->markRectDirty(m.x - markScrollX(), m.y - markScrollY(), w, h);
        break;
    }
    case MARKER_WAYPOINT: dirtyCells->redrawMapCells(m.cellX, m.cellY, m.cellX, m.cellY, false); break;
    default: break;
    }
}

// --- drawing ------------------------------------------------------------------------

bool cOrderEffects::drawObjectOverlay(uint16_t id, int layer, cDrawLists& lists, int32_t sx, int32_t sy) const {
    const int found = findObject(id);
    if (found < 0 || !isObjectIdInRange(id)) return false;
    const tOrderMarker& m = markers_[found];
    const tObject& o = objectPool[id];
    tDrawItem item;
    if (!overlayDrawItem(o, item)) return true;
    item.x = int16_t(item.x - sx);
    item.y = int16_t(item.y - sy);
    if (o.group != kMarkNoGroupNumber) item.sprite += o.group + 2;
    item.palette += m.level;
    item.level = uint8_t(m.level);
    lists.add(layer, item);
    return true;
}

void cOrderEffects::drawGhostMarker(int32_t cellX, int32_t cellY, int layer, cDrawLists& lists, int32_t sx,
                                    int32_t sy) const {
    for (int32_t i = 0; i < count_; ++i) {
        const tOrderMarker& m = markers_[i];
        if (m.kind != MARKER_GHOST || m.ended || m.ghost.cellX != cellX || m.ghost.cellY != cellY) continue;
        const tTypeInfo* t = typeInfo(m.ghost.type);
        if (!t || !spriteAreaDirty(m.ghost.type, m.ghost.pixelX, m.ghost.pixelY)) continue;
        tDrawItem item;
        item.sprite = t->overlaySprite;
        item.palette = m.level;
        item.level = uint8_t(m.level);
        item.x = int16_t(t->overlayX + m.ghost.pixelX - sx);
        item.y = int16_t(t->overlayY + m.ghost.pixelY + m.ghost.verticalOffset - sy);
        item.part = kOverlayPart;
        item.width = t->picWidth, item.height = t->picHeight;
        item.colour = uint8_t(std::min<int>(m.ghost.owner, 8));
        lists.add(layer, item);
        // No separate clearing exists: the same cells are marked once more.
        if (dirtyCells) markObjectTiles(*dirtyCells, markGhostBox(m));
    }
}

// A ground animation whose sprite the banks lack shows as a small frame in the
// local player's colour; a waypoint without the route editor as its cell's frame.
// The markers are drawn after the map's layers and the cells they keep: like
// the layers they stay inside the map's part of the view, off the shown side
// panel, whose cells this frame may not compose again.
void cOrderEffects::drawMarkers() const {
    if (!graphicsLib || !videoControl || !dirtyCells) return;
    cGraphicsLib& lib = *graphicsLib;
    const int32_t sx = markScrollX(), sy = markScrollY(), viewX = videoControl->viewX;
    const tRect bounds = videoControl->mapPictureBounds();
    lib.setSpriteClip(bounds);
    for (int32_t i = 0; i < count_; ++i) {
        const tOrderMarker& m = markers_[i];
        if (m.kind == MARKER_GROUND) {
            int32_t w = 0, h = 0;
            groundMarkerSize(m, w, h);
            if (!dirtyCells->rectDirty(m.x - sx, m.y - sy, w, h)) continue;
            const int32_t sprite = groundSprite(m.frame);
            const int x = m.x - sx + viewX, y = m.y - sy;
            if (sprite >= 0 && lib.sprite(sprite).palette && m.level < lib.sprite(sprite).paletteCount)
                lib.drawSpriteTranslucentClipped(sprite, x, y, lib.sprite(sprite).palette + size_t(m.level) * 256, m.level);
            else if (y >= bounds.top && x >= bounds.left && x + kMarkCellW <= bounds.right && y + kMarkCellH <= bounds.bottom)
                lib.drawFrame(x + 8 + m.frame, y + 4 + m.frame / 2, kMarkCellW - 16 - 2 * m.frame, kMarkCellH - 8 - m.frame, markLocalColour());
        } else if (m.kind == MARKER_WAYPOINT) {
            if (orderEffectsHooks.drawWaypointMarker)
                orderEffectsHooks.drawWaypointMarker(m.cellX, m.cellY, m.route, m.waypoint + 1, m.level);
        }
    }
    lib.clearSpriteClip();
}

bool spriteAreaDirty(int32_t type, int32_t x, int32_t y) {
    const tTypeInfo* t = typeInfo(type);
    if (!t || !dirtyCells) return false;
    return dirtyCells->rectDirty(x - markScrollX(), y - markScrollY(), t->picWidth, t->picHeight);
}

void drawOrderMarkers() {
    if (orderEffects) orderEffects->drawMarkers();
}

void dropOrderEffectsOf(uint16_t id) {
    if (orderEffects) orderEffects->dropObject(id);
}
