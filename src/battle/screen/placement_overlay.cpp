// The building placement overlay: the site test that marks each footprint
// cell free or blocked, the frame's marking, the blinking resource sites and
// the draw items of the footprint and the building at the cursor.
#include "battle/screen/placement_overlay.h"

#include <algorithm>
#include <cstdlib>

#include "base/const_table.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/power_overlay_draw.h"
#include "battle/screen/remembered_buildings.h"
#include "battle/screen/screen_composition.h"
#include "battle/commands/local_player.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/economy/power_grid.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"

namespace {

// Tests where a chosen building or mine may stand and turns the answer into redraw requests and
// draw items. isSiteAllowed comes first: it fixes the anchor cell and fills the cell marks, which
// the later steps only read. update then compares the anchor with the place last shown and marks
// the screen cells to compose, and draw queues pictures and markers from the same anchor and
// marks. leave has the last shown place composed again and forgets it. Footprint tables and marks
// share one layout of 6 columns by 8 rows with the anchor at column 3, row 4.
constexpr int32_t kMine = 79, kFreezeMine = 205, kSiteType = 255, kBuilderType = 25;
constexpr int kCellW = kScreenCellWidth, kCellH = kScreenCellHeight;
constexpr int kSitePiece = 7;  // the finished look of a building's cells
constexpr uint8_t kShadowLevel = 4, kSiteOnLevel = 4, kSiteOffLevel = 6, kMarkerLevel = 4;
constexpr int kBlinkConstant = 231;
constexpr int32_t kDefaultBlinkTicks = 30;
constexpr uint16_t kFreeColour = 0x07E0, kBlockedColour = 0xF800;

enum Sight { UNEXPLORED, OUT_OF_SIGHT, IN_SIGHT };

// These four types take the site path everywhere: their anchor snaps to a remembered site, and
// only for them does blinkSites or drawSites do anything.
bool siteBound(int32_t type) { return type == 16 || type == 17 || type == 40 || type == 41; }

// Does not check the coordinates itself; the callers here first make sure the cell lies on the
// map.
Sight sightOf(int x, int y) {
    if (localView.revealMap) return IN_SIGHT;
    // 255 means never explored, 0 explored but not seen now, and every other value in sight.
    // Without a sight list the value 1 stands in, so the cell counts as in sight.
    const uint8_t s = lista ? lista->sightAt(x, y) : 1;
    return s == 255 ? UNEXPLORED : s == 0 ? OUT_OF_SIGHT : IN_SIGHT;
}

// With no grid the word is 0, which reads as no reservation, no ground object and no keep-clear
// flag.
uint32_t wordAt(int x, int y) { return cellGrid ? cellGrid->word(x, y) : 0; }
bool unbuildable(int x, int y) { return cellGrid && (cellGrid->terrain(x, y) & TERRAIN_CLASS_MASK) != 0; }
bool seenFootprint(int x, int y) { return ghostBuildings && ghostBuildings->footprintMarked(x, y); }
bool keptClear(int x, int y) { return (wordAt(x, y) & CELL_KEEP_CLEAR) != 0; }
// The masked bits are the id of the object on the ground, with 0 for none; selectedGround tests
// for 0 before it looks into the pool.
uint16_t groundObject(int x, int y) { return uint16_t(wordAt(x, y) & CELL_OBJ_TER_MASK); }
bool selectedGround(int x, int y) {
    const uint16_t id = groundObject(x, y);
    return id != 0 && (objectPool[id].flags & OBJF_SELECTED) != 0;
}
// The map without its outermost ring of cells.
bool inner(int x, int y) { return x >= 1 && y >= 1 && x < battleMapSize.width - 1 && y < battleMapSize.height - 1; }

// The selection is one builder standing on the cell.
bool builderOn(int x, int y) {
    // With two or more objects selected no builder is exempted here, though selectedGround still
    // frees the cells of selected ground objects.
    if (!interf || interf->selectionCount != 1) return false;
    const uint16_t id = interf->selectionIds[0];
    // The selected id is range checked before it indexes the object pool.
    if (!isObjectIdInRange(id)) return false;
    const tObject& o = objectPool[id];
    return o.tipo == kBuilderType && o.xCel == x && o.yCel == y;
}

int localColour() { return players ? std::clamp(int(players->colour(PLAYER_LOCAL)), 0, 7) : 0; }

}  // namespace

// --- the site test ------------------------------------------------------------------

bool cPlacementOverlay::isSiteAllowed(int32_t type, int x, int y, const cVideoControl& view) {
    // Every test starts from a clean, allowed state, because the marking methods only write their
    // own cells and refuse can only withdraw permission.
    std::fill(std::begin(cellMarks_), std::end(cellMarks_), PLACE_NONE);
    outsideOrUnknown_ = false;
    allowed_ = true;
    refusal_ = REFUSED_NOT;
    // The sites have to be collected before the snap can search them. The snap changes x and y in
    // place, so the anchor stored next and the marks belong to the site, not to the cell pointed
    // at.
    if (siteBound(type)) collectSites(view), snapToSite(type, x, y);
    anchorX_ = x, anchorY_ = y;
    if (siteBound(type)) markSiteBound(type, x, y, view);
    else if (type == kMine) markMine(x, y);
    else if (type == kFreezeMine) markFreezeMine(x, y);
    else markBuilding(type, x, y);
    return allowed_;
}

// The site is refused; the first reason given (the most telling) is kept.
void cPlacementOverlay::refuse(uint8_t why) {
    allowed_ = false;
    // The lower value wins whatever the order of the calls: REFUSED_TAKEN (3) followed by
    // REFUSED_UNSEEN (1) ends as 1, and a later REFUSED_NO_ACCESS (4) leaves it at 1.
    if (refusal_ == REFUSED_NOT || why < refusal_) refusal_ = why;
}

// The remembered resource sites near the view, row by row, at most 32.
void cPlacementOverlay::collectSites(const cVideoControl& view) {
    // Cleared before the early return, so without remembered buildings the list is empty and no
    // site matches.
    siteCount_ = 0;
    if (!ghostBuildings) return;
    // Both ends are inclusive and clamped to leave out the map's outermost ring. With scroll row
    // 10, 20 visible rows and a map 100 high, rows 9 to 29 are searched.
    const int y0 = std::max(view.scrollCellY - 1, 1), y1 = std::min(view.scrollCellY + view.rows - 1, battleMapSize.height - 2);
    const int x0 = std::max(view.scrollCellX - 1, 1), x1 = std::min(view.scrollCellX + view.cols - 1, battleMapSize.width - 2);
    for (int y = y0; y <= y1 && siteCount_ < kPlacementSites; ++y)
        ghostBuildings->forEachInRow(y, [&](const tGhost& g) {
            // The count is tested again here because a single row can fill the array; the loop
            // condition is only looked at between rows.
            if (siteCount_ >= kPlacementSites || g.type != kSiteType || g.xCel < x0 || g.xCel > x1) return;
            if (sightOf(g.xCel, g.yCel) == UNEXPLORED) return;
            // A cell already listed is skipped, so it uses one entry and is drawn once.
            for (int i = 0; i < siteCount_; ++i)
                if (sites_[i].x == g.xCel && sites_[i].y == g.yCel) return;
            sites_[siteCount_++] = {g.xCel, g.yCel};
        });
}

namespace {

// The cells the type's picture covers with its anchor at map cell (x, y).
void pictureCells(int32_t type, int x, int y, int& x0, int& y0, int& x1, int& y1) {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    // The picture's top left corner in map pixels: the anchor cell's corner moved by the type's
    // origin.
    const int px = x * kScreenCellWidth + t.originX, py = y * kScreenCellHeight + t.originY;
    x0 = px / kScreenCellWidth, y0 = py / kScreenCellHeight;
    // The last covered pixel gives an inclusive end cell, so a picture exactly one cell wide at a
    // cell border covers one column. A width of 0 is taken as 1, which keeps the range from ending
    // before it starts.
    x1 = (px + std::max<int>(t.picWidth, 1) - 1) / kScreenCellWidth;
    y1 = (py + std::max<int>(t.picHeight, 1) - 1) / kScreenCellHeight;
}

}  // namespace

// A player points at the building the sites show, whose picture stands
// above its cell: a cell of that picture takes its site, the nearest one
// where pictures overlap, the site's own cell first.
void cPlacementOverlay::snapToSite(int32_t type, int& x, int& y) const {
    int best = -1, bestDistance = 0;
    for (int i = 0; i < siteCount_; ++i) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        pictureCells(type, sites_[i].x, sites_[i].y, x0, y0, x1, y1);
        // The site's own cell is accepted even when the picture does not reach it, and its
        // distance of 0 cannot be beaten.
        const bool own = sites_[i].x == x && sites_[i].y == y;
        if (!own && (x < x0 || x > x1 || y < y0 || y > y1)) continue;
        // The larger of the two axis distances counts. From (10, 8), site (12, 11) is 3 away and
        // site (8, 9) is 2 away, so the second wins; on a tie the site listed first stays.
        const int distance = std::max(std::abs(sites_[i].x - x), std::abs(sites_[i].y - y));
        if (best < 0 || distance < bestDistance) best = i, bestDistance = distance;
    }
    // With no match x and y stay at the cursor, and markSiteBound then refuses the place.
    if (best >= 0) x = sites_[best].x, y = sites_[best].y;
}

// Tells whether at least one edge cell of the footprint can be used. Objects standing there are
// not looked at, only the map border and, on request, the terrain. A type without edge cells gets
// false.
bool cPlacementOverlay::edgeCellUsable(int32_t type, int x, int y, bool needBuildable) const {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    for (int c = 0; c < kFootprintColumns; ++c)
        for (int r = 0; r < kFootprintRows; ++r) {
            // Footprint values 2 to 4 are edge cells, while 1 is a cell the building occupies.
            // With the anchor at (20, 30), column 0, row 0 is map cell (17, 26) and column 3, row
            // 4 is the anchor itself.
            const int m = t.footprint[c][r], cx = x - 3 + c, cy = y - 4 + r;
            if (m >= 2 && m <= 4 && inner(cx, cy) && (!needBuildable || !unbuildable(cx, cy))) return true;
        }
    return false;
}

void cPlacementOverlay::markSiteBound(int32_t type, int x, int y, const cVideoControl&) {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    bool onSite = false;
    // Compares the anchor with the collected list, so it relies on collectSites and snapToSite
    // having run for this same test.
    for (int i = 0; i < siteCount_; ++i) onSite = onSite || (sites_[i].x == x && sites_[i].y == y);
    // All occupied cells get the same mark, since the site decides for the building as a whole.
    for (int c = 0; c < kFootprintColumns; ++c)
        for (int r = 0; r < kFootprintRows; ++r)
            if (t.footprint[c][r] == 1) cellMarks_[c * 8 + r] = onSite ? PLACE_FREE : PLACE_BLOCKED;
    if (onSite) {
        if (!edgeCellUsable(type, x, y, true)) refuse(REFUSED_NO_ACCESS);
        return;
    }
    // Besides the refusal, this flag makes drawMarker use the blocked colour for the whole
    // footprint.
    outsideOrUnknown_ = true;
    refuse(REFUSED_NO_SITE);
}

// A mine covers the cursor cell and the cells right of and below it.
void cPlacementOverlay::markMine(int x, int y) {
    // Blocked cells are counted because a mine is refused as taken only when all four are blocked;
    // one free cell is enough. An unseen or off-map cell refuses the whole place at once.
    int blocked = 0;
    for (int dx = 0; dx < 2; ++dx)
        for (int dy = 0; dy < 2; ++dy) {
            const int cx = x + dx, cy = y + dy;
            // Maps the cell into the shared layout: the cursor cell is index 3 * 8 + 4 = 28 and
            // its right neighbour 4 * 8 + 4 = 36.
            uint8_t& mark = cellMarks_[(3 + dx) * 8 + 4 + dy];
            bool free = false;
            if (!battleMapSize.onMap(cx, cy) || sightOf(cx, cy) == UNEXPLORED) {
                outsideOrUnknown_ = true;
                refuse(REFUSED_UNSEEN);
            } else if (sightOf(cx, cy) == IN_SIGHT) {
                const bool empty = !(wordAt(cx, cy) & CELL_RESERV_TER) && groundObject(cx, cy) == 0 && !unbuildable(cx, cy);
                // A selected object's cell passes even if it is reserved or its terrain is
                // unbuildable, but never if it must be kept clear.
                free = !keptClear(cx, cy) && (selectedGround(cx, cy) || empty);
            } else {
                // Out of sight, only terrain, remembered footprints and the keep-clear flag count.
                // The ground object is not consulted, so the mark does not give away a unit the
                // player cannot see.
                free = !unbuildable(cx, cy) && !seenFootprint(cx, cy) && !keptClear(cx, cy);
            }
            mark = free ? PLACE_FREE : PLACE_BLOCKED;
            blocked += !free;
        }
    if (blocked == 4) refuse(REFUSED_TAKEN);
}

// A freeze mine covers the cursor cell and its four side neighbours.
void cPlacementOverlay::markFreezeMine(int x, int y) {
    static constexpr int kCross[5][2] = {{0, 0}, {0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    // The centre gets a stricter test than the arms: any unselected ground object refuses it,
    // where the loop below minds only buildings. An unseen or off-map centre is left to the loop,
    // which refuses it as unseen.
    if (battleMapSize.onMap(x, y) && sightOf(x, y) != UNEXPLORED) {
        const bool inSight = sightOf(x, y) == IN_SIGHT;
        const bool bad = inSight ? (groundObject(x, y) != 0 && !selectedGround(x, y)) || unbuildable(x, y)
                                 : unbuildable(x, y) || seenFootprint(x, y);
        // The flag turns every marker to the blocked colour, even over arm cells that are marked
        // free.
        if (bad) outsideOrUnknown_ = true, refuse(REFUSED_TAKEN);
    }
    int blocked = 0;
    for (const auto& d : kCross) {
        const int cx = x + d[0], cy = y + d[1];
        bool free = false;
        if (!battleMapSize.onMap(cx, cy) || sightOf(cx, cy) == UNEXPLORED) {
            outsideOrUnknown_ = true;
            refuse(REFUSED_UNSEEN);
        } else if (sightOf(cx, cy) == IN_SIGHT) {
            const uint16_t id = groundObject(cx, cy);
            // Units do not block a cell of the cross, only an object whose type is a building
            // does.
            const bool building = id != 0 && typeInfoOrEmpty(objectPool[id].tipo).kind == TYPEKIND_BUILDING;
            free = !unbuildable(cx, cy) && !keptClear(cx, cy) && !building;
        } else {
            free = !unbuildable(cx, cy) && !seenFootprint(cx, cy) && !keptClear(cx, cy);
        }
        cellMarks_[(3 + d[0]) * 8 + 4 + d[1]] = free ? PLACE_FREE : PLACE_BLOCKED;
        blocked += !free;
    }
    // As with the mine, single blocked cells are tolerated and only a fully blocked cross is
    // refused here.
    if (blocked == 5) refuse(REFUSED_TAKEN);
}

void cPlacementOverlay::markBuilding(int32_t type, int x, int y) {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    for (int c = 0; c < kFootprintColumns; ++c)
        for (int r = 0; r < kFootprintRows; ++r) {
            // Only occupied cells are marked; edge cells keep PLACE_NONE and so get no marker.
            if (t.footprint[c][r] != 1) continue;
            const int cx = x - 3 + c, cy = y - 4 + r;
            bool free = false;
            if (!battleMapSize.onMap(cx, cy) || sightOf(cx, cy) == UNEXPLORED) {
                outsideOrUnknown_ = true;
                refuse(REFUSED_UNSEEN);
            } else if (sightOf(cx, cy) == OUT_OF_SIGHT) {
                free = !unbuildable(cx, cy) && !seenFootprint(cx, cy) && !keptClear(cx, cy);
            } else if (builderOn(cx, cy) || selectedGround(cx, cy)) {
                // The lone selected builder or any other selected object does not block its own
                // cell, and terrain and reservation are not checked there. Only the keep-clear
                // flag still counts.
                free = !keptClear(cx, cy);
            } else {
                const bool taken = (wordAt(cx, cy) & CELL_RESERV_TER) || groundObject(cx, cy) != 0 || unbuildable(cx, cy);
                free = !taken && !keptClear(cx, cy);
            }
            cellMarks_[c * 8 + r] = free ? PLACE_FREE : PLACE_BLOCKED;
            // Unlike a mine, a building is refused by a single blocked cell. For an unseen cell
            // this call changes nothing, as REFUSED_UNSEEN ranks before REFUSED_TAKEN.
            if (!free) refuse(REFUSED_TAKEN);
        }
    // A building needs one usable edge cell; without one every cell shows blocked.
    if (edgeCellUsable(type, x, y, t.side == 0)) return;
    // This reason has the highest value, so it is reported only when no cell was refused before.
    refuse(REFUSED_NO_ACCESS);
    for (uint8_t& m : cellMarks_)
        if (m == PLACE_FREE) m = PLACE_BLOCKED;
}

// --- the frame -----------------------------------------------------------------------

// The sites blink: each step (or a forced one) composes their pictures again,
// between steps only their terrain is kept fresh.
void cPlacementOverlay::blinkSites(int32_t type, int32_t now, bool forced, cVideoControl& view) {
    if (!siteBound(type)) return;
    const int32_t period = constant32(kBlinkConstant, kDefaultBlinkTicks);
    if (forced) {
        // A forced step restarts the cycle with the sites lit, so they stay lit for a full period
        // from now.
        lastBlinkTick_ = now;
        blinkOn_ = true;
    } else if (now - lastBlinkTick_ > period) {
        // The gap must exceed the period: with 30 ticks and a last step at 100, tick 130 changes
        // nothing and 131 flips. Counting restarts from now, so a long pause causes one flip, not
        // several.
        lastBlinkTick_ = now;
        blinkOn_ = !blinkOn_;
        // Reusing the flag makes the loop below compose the pictures again for this step.
        forced = true;
    }
    for (int i = 0; i < siteCount_; ++i) {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        pictureCells(type, sites_[i].x, sites_[i].y, x0, y0, x1, y1);
        if (forced) view.cells.redrawMapCells(x0, y0, x1, y1, false);
        else view.cells.invalidateMapCells(x0, y0, x1, y1, false);
    }
}

// Needs isSiteAllowed to have run for the same type first, as the place comes from the stored
// anchor; the cursor position only decides whether it is over the map.
void cPlacementOverlay::update(int32_t type, int cursorX, int cursorY, int32_t now, bool forced, cVideoControl& view) {
    blinkSites(type, now, forced, view);
    const tTypeInfo& t = typeInfoOrEmpty(type);
    // The footprint stands at the anchor the site test chose (a site-bound
    // building's site), which is the cursor's cell otherwise.
    const int sx = (anchorX_ - view.scrollCellX) * kCellW, sy = (anchorY_ - view.scrollCellY) * kCellH;
    int ox = t.originX, oy = t.originY, w = t.picWidth, h = t.picHeight;
    // Mines are drawn once per marked cell, so their rectangle follows the covered cells and not
    // the type's picture: 2 by 2 cells from the anchor, or 3 by 3 starting one cell up and left
    // for the freeze mine.
    if (type == kMine) ox = oy = 0, w = 2 * kCellW, h = 2 * kCellH;
    if (type == kFreezeMine) ox = -kCellW, oy = -kCellH, w = 3 * kCellW, h = 3 * kCellH;
    // The panel's border tables are read by screen column, so the column is held within 0 to 1023.
    const int column = std::clamp(cursorX + view.viewX, 0, 1023);
    // Both borders are exclusive: a cursor exactly on the top or bottom value counts as off the
    // map.
    const bool offMap = !(view.panel.mapTop[column] < cursorY && cursorY < int(view.panel.mapBottom[column]));
    const int cellX = anchorX_, cellY = anchorY_;
    // Includes the test for a grid, so the code below may use powerGrid wherever powered is true.
    const bool powered = type != kMine && type != kFreezeMine && t.side == 0 && powerGrid;
    if (sx != snappedX_ || sy != snappedY_ || forced || offMap != cursorOffMap_) {
        // The place shown before is composed again too, or the old picture would stay behind; a
        // negative value means nothing was shown yet.
        if (snappedX_ >= 0) view.cells.markRectDirty(snappedX_ + ox, snappedY_ + oy, w, h);
        view.cells.markRectDirty(sx + ox, sy + oy, w, h);
        // Kept for leave, which is not told the type and could not work out the size again.
        shownRect_[0] = sx + ox, shownRect_[1] = sy + oy, shownRect_[2] = w, shownRect_[3] = h;
        if (powered) {
            // The list is renewed for the new cell before its lines are marked; the 0 passed to
            // markPowerLinkCells stands for the grid's preview cell.
            powerGrid->previewLinks(cellX, cellY, t.sight);
            for (int32_t i = 0; i < powerGrid->previewCount(); ++i) markPowerLinkCells(powerGrid->previewMember(i), 0);
        }
        snappedX_ = sx, snappedY_ = sy;
        // forEachPreviewLink reads this position to decide whether the preview lines are drawn at
        // all.
        if (interf) interf->placementCursorX = sx, interf->placementCursorY = sy;
    } else {
        // Nothing moved, so only the terrain under the picture and the lines is refreshed. This
        // call takes a screen x with viewX added, while markRectDirty takes it without.
        view.cells.invalidateScreenRect(sx + ox + view.viewX, sy + oy, w, h);
        for (int32_t i = 0; powered && i < powerGrid->previewCount(); ++i) {
            const tObject& o = objectPool[powerGrid->previewMember(i)];
            view.cells.invalidateMapCells(o.xCel, o.yCel, powerGrid->previewX(), powerGrid->previewY(), false);
        }
    }
    // Stored last because the comparison above needs the previous value; draw reads the new one.
    cursorOffMap_ = offMap;
}

void cPlacementOverlay::leave(cVideoControl& view) {
    // A second call returns here, since the first one resets the snapped position.
    if (!shown()) return;
    view.cells.markRectDirty(shownRect_[0], shownRect_[1], shownRect_[2], shownRect_[3]);
    for (int32_t i = 0; powerGrid && i < powerGrid->previewCount(); ++i) markPowerLinkCells(powerGrid->previewMember(i), 0);
    // The site markers go too.
    for (int i = 0; i < siteCount_; ++i) {
        const int x = sites_[i].x, y = sites_[i].y;
        // From x - 3 to x + 2 and y - 4 to y + 3 is the full 6 by 8 footprint around the site.
        view.cells.redrawMapCells(x - 3, y - 4, x + 2, y + 3, false);
    }
    siteCount_ = 0;
    // Makes shown() false and lets the next update treat any place as new, without marking an old
    // one.
    snappedX_ = snappedY_ = -1;
    cursorOffMap_ = false;
}

namespace {

// A map cell the screen shows this frame: in the view, within its column's
// map rows, explored.
bool shownCell(const cVideoControl& v, int x, int y) {
    const int c = x - v.scrollCellX, r = y - v.scrollCellY;
    // The column must be known to be in the view before it indexes rowFirst and rowLast.
    if (c < 0 || r < 0 || c >= v.cols || r >= v.rows || !battleMapSize.onMap(x, y)) return false;
    return r >= v.cells.rowFirst[c] && r <= v.cells.rowLast[c] && sightOf(x, y) != UNEXPLORED;
}

// The type's cell picture (or shadow) of footprint cell (column, row) at map cell (x, y).
void addCell(int32_t type, int column, int row, int x, int y, bool shadow, cVideoControl& v) {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    tDrawItem item;
    if (!cellDrawItem(t, column, row, kSitePiece, shadow, item)) return;
    item.x = int16_t((x - v.scrollCellX) * kCellW);
    item.y = int16_t((y - v.scrollCellY) * kCellH);
    // Without a cell colour mode the palette index is the player colour times the shade levels:
    // colour 3 with 16 levels gives 48, and with 0 levels, taken as 1, it gives 3.
    if (shadow) item.level = kShadowLevel;
    else if (!t.cellColourMode) item.palette = localColour() * std::max<int>(t.shadeLevels, 1);
    item.width = kCellW, item.height = kCellH;
    item.colour = uint8_t(localColour());
    v.lists.add(LAYER_PLACEMENT, item);
}

}  // namespace

// The type's base sprite and parts as a building of the local player at a cell.
void cPlacementOverlay::drawTypeAt(int32_t type, int cellX, int cellY, uint8_t level, cVideoControl& v) const {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    // A temporary object outside the pool, so the usual sprite functions can draw a building that
    // does not exist yet.
    tObject o{};
    o.setType(uint16_t(type));
    o.player = uint8_t(localPlayerIndex());
    o.xCel = uint8_t(cellX), o.yCel = uint8_t(cellY);
    o.xPix = int16_t(cellX * kCellW + t.originX), o.yPix = int16_t(cellY * kCellH + t.originY);
    o.mainPart = t.mainPart;
    o.variant = kNoHero;
    o.group = 255;
    startTypePoses(o, false);
    const int sx = v.scrollCellX * kCellW, sy = v.scrollCellY * kCellH;
    tDrawItem item;
    const auto add = [&](tDrawItem& i) {
        i.x = int16_t(i.x - sx), i.y = int16_t(i.y - sy);
        // The level applies to the parts and never to the base sprite; 0 leaves each item's own
        // level.
        if (level && i.part != kBasePart) i.level = level;
        v.lists.add(LAYER_PLACEMENT, i);
    };
    if (baseDrawItem(o, item)) add(item);
    for (int n = 0; n < std::min<int>(t.partCount, kTypeParts); ++n)
        if (partDrawItem(o, n, item)) add(item);
}

void cPlacementOverlay::drawMarker(int column, int row, int anchorX, int anchorY, cVideoControl& v) const {
    const uint8_t m = cellMarks_[column * 8 + row];
    const int x = anchorX - 3 + column, y = anchorY - 4 + row;
    if (m == PLACE_NONE || !shownCell(v, x, y)) return;
    tDrawItem item;
    item.sprite = -1;
    item.part = kMarkerPart;
    item.level = kMarkerLevel;
    // One unseen cell or a missing site colours all markers as blocked, whatever the single marks
    // say.
    item.colourArg = m == PLACE_FREE && !outsideOrUnknown_ ? kFreeColour : kBlockedColour;
    item.x = int16_t((x - v.scrollCellX) * kCellW), item.y = int16_t((y - v.scrollCellY) * kCellH);
    item.width = kCellW, item.height = kCellH;
    v.lists.add(LAYER_PLACEMENT_MARKERS, item);
}

void cPlacementOverlay::drawSites(int32_t type, cVideoControl& v) const {
    const tTypeInfo& t = typeInfoOrEmpty(type);
    for (int i = 0; i < siteCount_; ++i) {
        for (int c = 0; c < kFootprintColumns; ++c)
            for (int r = 0; r < kFootprintRows; ++r) {
                const int x = sites_[i].x - 3 + c, y = sites_[i].y - 4 + r;
                if (t.footprint[c][r] != 0 && shownCell(v, x, y)) addCell(type, c, r, x, y, false, v);
            }
        // Only the level of the sprite parts changes with the blink; the cell pictures queued
        // above look the same in both phases.
        drawTypeAt(type, sites_[i].x, sites_[i].y, blinkOn_ ? kSiteOnLevel : kSiteOffLevel, v);
    }
}

void cPlacementOverlay::draw(int32_t type, cVideoControl& v) const {
    // Queued before the off-map return, so the sites keep blinking while the cursor is away from
    // the map.
    if (siteBound(type)) drawSites(type, v);
    if (cursorOffMap_) return;
    const tTypeInfo& t = typeInfoOrEmpty(type);
    const bool mine = type == kMine || type == kFreezeMine;
    for (int c = 0; c < kFootprintColumns; ++c)
        for (int r = 0; r < kFootprintRows; ++r) {
            const int x = anchorX_ - 3 + c, y = anchorY_ - 4 + r;
            // A mine is drawn whole at each marked cell, up to four times for a mine and five for
            // a freeze mine.
            if (mine && cellMarks_[c * 8 + r] != PLACE_NONE && shownCell(v, x, y)) drawTypeAt(type, x, y, 0, v);
            if (!mine && t.footprint[c][r] != 0 && shownCell(v, x, y)) {
                // The shadow is queued before the picture of the same cell.
                addCell(type, c, r, x, y, true, v);
                addCell(type, c, r, x, y, false, v);
            }
            drawMarker(c, r, anchorX_, anchorY_, v);
        }
    // Other buildings have a single sprite for the whole footprint, queued once after all their
    // cells.
    if (!mine) drawTypeAt(type, anchorX_, anchorY_, 0, v);
}
