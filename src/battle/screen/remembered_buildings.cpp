// The remembered buildings: the pool in per-row lists sorted by x, entries
// made, kept, turned into ghosts and dropped, their sprites queued for the
// view, their minimap dots, the cell search and the saved form.
#include "battle/screen/remembered_buildings.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/byte_codec.h"
#include "base/log_file.h"
#include "battle/commands/bat_info.h"
#include "battle/screen/dirty_cells.h"
#include "battle/screen/draw_lists.h"
#include "battle/screen/minimap.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/map/battle_map.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/sight/lista.h"
#include "world/looks/sprite_parts.h"

// Remembers buildings of players other than the local one in a fixed pool, threaded by index into
// 256 rows sorted by x. follow matches the entries to the world's objects, refresh then decides
// which are seen, hidden or no longer needed, and the drawing, minimap and cell queries read the
// result. An entry whose object vanishes out of sight stays as a ghost without an id until refresh
// drops it. Rows, free list, entry count and footprint marks change together, so entries come and
// go through takeFree, link and drop. The saved form holds the entries in row order, and load
// rebuilds the rest from them.
cGhostBuildings* ghostBuildings = nullptr;

namespace {

// Row offsets in search order: the own row first, then alternately below and above, so a search
// meets the nearest anchors first. A building is listed only in its anchor's row, so a search by
// cell has to try the neighbouring rows too.
constexpr int kNearRows[9] = {0, 1, -1, 2, -2, 3, -3, 4, -4};
// One saved part takes 4 + 4 + 2 + 4 * 2 + 5 * 1 = 23 bytes. Six of them fill bytes 0 to 137 of an
// entry, which is why its other fields start at 138.
constexpr int kPartBytes = 23;
constexpr int kCellPixelsY = 24;

bool isResourceBuilding(uint16_t type) { return type == 16 || type == 17 || type == 40 || type == 41; }
bool isSiteType(uint16_t type) { return isResourceBuilding(type) || type == 255; }
// Type 255 passes whatever kind its type record gives, so sites are remembered along with
// buildings.
bool buildingType(uint16_t type) { return type == 255 || typeInfoOrEmpty(type).kind == TYPEKIND_BUILDING; }

// Calls f for each occupied footprint cell that lies on the map. The anchor is column 3, row 4 of
// the footprint table: with the anchor at 10, 20, table cell 0, 0 is map cell 7, 16. Callers can
// index by the cell without a range test of their own.
template <class F>
void forFootprint(const tGhost& g, F f) {
    const tTypeInfo& t = typeInfoOrEmpty(g.type);
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i) {
            const int x = g.xCel - 3 + k, y = g.yCel - 4 + i;
            if (t.footprint[k][i] == 1 && battleMapSize.onMap(x, y)) f(x, y);
        }
}

bool covers(const tGhost& g, int x, int y) {
    bool hit = false;
    forFootprint(g, [&](int fx, int fy) { hit = hit || (fx == x && fy == y); });
    return hit;
}

}  // namespace

// At least two slots are made, so one is usable beside the reserved slot 0. The free list runs 1,
// 2, 3 and so on, and the last slot's link stays 0 to end it; a capacity of 3072 gives 3071 usable
// entries. pool_ is declared before next_, so its size is known when next_ is built.
cGhostBuildings::cGhostBuildings(int capacity)
    : pool_(size_t(std::max(capacity, 2))), next_(pool_.size(), 0), marks_(256 * 256, 0) {
    std::fill(std::begin(rows_), std::end(rows_), 0);
    // Entry 0 is never handed out: 0 ends every list.
    for (size_t i = 1; i + 1 < pool_.size(); ++i) next_[i] = int32_t(i + 1);
    free_ = 1;
}

// Returns the head of the free list, or -1 when none is left. The slot comes back counted but in
// no row and with its old link, so the caller must fill it and put it in a row at once: save sizes
// its buffer from count_ and writes what the rows hold.
int cGhostBuildings::takeFree() {
    if (free_ == 0) {
        if (!fullLogged_) logLine("Remembered buildings: all %d entries in use; new buildings are not remembered",
                                  int(pool_.size()) - 1);
        fullLogged_ = true;
        return -1;
    }
    const int e = free_;
    free_ = next_[size_t(e)];
    ++count_;
    return e;
}

// Into the row of its cell, before the first entry with a larger or equal x.
void cGhostBuildings::link(int e) {
    const tGhost& g = pool_[size_t(e)];
    // at points to the link that leads to the current entry, either the row head or some next_
    // slot, so inserting at the front needs no special case.
    int32_t* at = &rows_[g.yCel];
    while (*at != 0 && pool_[size_t(*at)].xCel < g.xCel) at = &next_[size_t(*at)];
    next_[size_t(e)] = *at;
    *at = e;
}

// Finds the row through the entry's own yCel, so the cell of a linked entry must not change. An
// entry that is not in its row leaves the list as it was.
void cGhostBuildings::unlink(int e) {
    int32_t* at = &rows_[pool_[size_t(e)].yCel];
    while (*at != 0 && *at != e) at = &next_[size_t(*at)];
    if (*at == e) *at = next_[size_t(e)];
}

int cGhostBuildings::find(uint16_t id) const {
    // Every ghost has id 0, so without this test a search for 0 would return some ghost. The
    // result 0 can mean "not found" because slot 0 is never in use.
    if (id == 0) return 0;
    for (int y = 0; y < 256; ++y)
        for (int32_t e = rows_[y]; e != 0; e = next_[size_t(e)])
            if (pool_[size_t(e)].id == id) return e;
    return 0;
}

// A mark is a flag and not a count: clearing one entry's footprint also clears cells that another
// entry marked. Code that drops one entry and shows another in its place must therefore clear
// first and mark afterwards.
void cGhostBuildings::markFootprint(const tGhost& g, bool on) {
    forFootprint(g, [&](int x, int y) { marks_[size_t(x) * 256 + size_t(y)] = on ? 1 : 0; });
}

// Stores the base sprite and then the type's parts without gaps: a part that yields no draw item
// is overwritten by the next one. The positions stay in map pixels; the scroll is taken off only
// when they are queued. The entry's type and pixel position must be set before the call, since the
// box marked on a changed part count is found from them.
void cGhostBuildings::copyPicture(int e, const tObject& o) {
    tGhost& g = pool_[size_t(e)];
    tObject copy = o;  // the draw-item operations read a record by value
    int n = 0;
    if (baseDrawItem(copy, g.parts[n])) ++n;
    const int parts = std::min<int>(typeInfoOrEmpty(o.tipo).partCount, kTypeParts);
    for (int p = 0; p < parts && n < kGhostParts; ++p)
        if (partDrawItem(copy, p, g.parts[n])) ++n;
    if (n != g.partCount && dirtyCells) dirtyCells->markTypeBox(g.type, g.xPix, g.yPix);
    g.partCount = n;
}

bool cGhostBuildings::add(uint16_t id) {
    if (!isObjectIdInRange(id)) return false;
    const tObject& o = objectPool[id];
    // An id that already has an entry is refused, which lets follow offer every unit on each call
    // without making duplicates.
    if (isLocalPlayer(o.player) || !buildingType(o.tipo) || find(id)) return false;
    const int e = takeFree();
    if (e < 0) return false;
    tObject& live = objectPool[id];
    tGhost& g = pool_[size_t(e)];
    // Clears what the slot's last user left. seen starts at 0, so the entry is neither drawn nor
    // found by cell until refreshLiving finds the building in sight.
    g = {};
    g.owner = o.player;
    g.type = o.tipo;
    g.siteA = isSiteType(o.tipo) ? o.get<uint8_t>(OFS_SITE_KIND) : 0;
    g.id = id;
    g.xPix = o.xPix, g.yPix = o.yPix;
    g.xCel = o.xCel, g.yCel = o.yCel;
    g.altitude = o.altitude;
    g.hidden = uint8_t(isHidden(live));
    g.unexplored = uint8_t(isUnexplored(live));
    g.frozen = o.freeze != 0;
    copyPicture(e, o);
    // link sorts by the cell, so it has to come after xCel and yCel are set.
    link(e);
    return true;
}

void cGhostBuildings::drop(int e) {
    // A copy, because the slot is wiped below while the type and cell are still needed for the
    // site search.
    const tGhost g = pool_[size_t(e)];
    if (g.seen) markFootprint(g, false);
    if (dirtyCells) dirtyCells->markTypeBox(g.type, g.xPix, g.yPix);
    // unlink reads both the entry's row and its next_ link, so it must run before the slot is
    // wiped and its link joins the free list. For the same reason a loop that may drop entries
    // reads the next index first.
    unlink(e);
    pool_[size_t(e)] = {};
    next_[size_t(e)] = free_;
    free_ = e;
    --count_;
    if (!isResourceBuilding(g.type)) return;
    // The site beneath a resource building shows again.
    for (int32_t s = rows_[g.yCel]; s != 0; s = next_[size_t(s)]) {
        tGhost& site = pool_[size_t(s)];
        if (site.xCel != g.xCel) continue;
        site.seen = 1;
        site.look = 7;
        // The building's footprint was cleared above, and with it the marks of the cells it shared
        // with this site, so they are set again.
        markFootprint(site, true);
        if (site.id && isValidObjectId(site.id)) copyPicture(s, objectPool[site.id]);
        break;
    }
}

// Either turns the entry into a ghost or drops it. While the object is still valid, its visibility
// is read afresh; otherwise the flags of the last refresh decide. A building that was never seen,
// or that stands in plain sight, leaves no ghost.
void cGhostBuildings::remove(uint16_t id, bool dropIt) {
    const int e = find(id);
    if (e == 0) return;
    tGhost& g = pool_[size_t(e)];
    if (isObjectIdInRange(id) && isValidObjectId(id)) {
        g.hidden = uint8_t(isHidden(objectPool[id]));
        g.unexplored = uint8_t(isUnexplored(objectPool[id]));
    }
    if (!g.unexplored && g.hidden && g.seen && !dropIt) {
        g.ghost = 1;
        // The id is given up so that find no longer matches this entry and a new object with the
        // same id can get one of its own.
        g.id = 0;
        return;
    }
    drop(e);
}

void cGhostBuildings::forgetPlayer(int player) {
    for (int y = 0; y < 256; ++y)
        for (int32_t e = rows_[y], next = 0; e != 0; e = next) {
            next = next_[size_t(e)];
            if (pool_[size_t(e)].owner == player) drop(e);
        }
}

// A ghost's picture stays hidden while no cell under it is in sight now and
// at least one of them has been seen.
bool cGhostBuildings::pictureHidden(const tGhost& g) const {
    if (!lista) return false;
    const tTypeInfo& t = typeInfoOrEmpty(g.type);
    bool seenBefore = false;
    // Both ends are inclusive: a picture at xPix 96 with width 96 tests columns 2 to 4, since 192
    // / 48 is 4.
    for (int x = std::max(0, g.xPix / 48); x <= std::min(battleMapSize.width - 1, (g.xPix + t.picWidth) / 48); ++x)
        for (int y = std::max(0, g.yPix / 24); y <= std::min(battleMapSize.height - 1, (g.yPix + t.picHeight) / 24);
             ++y) {
            const uint8_t s = lista->sightAt(x, y);
            // Any value other than 0 and 255 means the cell is in sight now; 0 is a cell seen
            // earlier, 255 one never seen. When all cells are 255 the result is false, and refresh
            // then drops the ghost.
            if (s != 0 && s != 255) return false;
            seenBefore = seenBefore || s == 0;
        }
    return seenBefore;
}

// Updates an entry that still has an object. While the building is hidden only its flags change,
// so type and picture stay as last seen; once it is in sight, the entry takes the object's present
// look.
void cGhostBuildings::refreshLiving(int e, bool recompute) {
    tGhost& g = pool_[size_t(e)];
    if (!isValidObjectId(g.id)) {
        remove(g.id, false);
        return;
    }
    tObject& o = objectPool[g.id];
    if (recompute) o.resetVisibility();
    g.hidden = uint8_t(isHidden(o));
    g.unexplored = uint8_t(isUnexplored(o));
    if (g.hidden) return;  // keeps its last picture
    // Runs once per entry, the first time its building is in sight. The old ghosts go before the
    // new footprint is marked, because drop clears marks and would otherwise wipe cells just set.
    // Masking the row keeps the index within 0 to 255 near the map's edge: row 2 with offset -4
    // becomes 254.
    if (!g.seen) {
        // Ghosts under the building are gone: it stands there now.
        for (int dy : kNearRows)
            for (int32_t k = rows_[(g.yCel + dy) & 0xFF], next = 0; k != 0; k = next) {
                next = next_[size_t(k)];
                const tGhost& other = pool_[size_t(k)];
                if (other.ghost && std::abs(other.xCel - g.xCel) <= 4 && covers(other, g.xCel, g.yCel)) drop(k);
            }
        markFootprint(g, true);
        g.seen = 1;
    }
    g.frozen = o.freeze != 0;
    if (o.tipo != g.type) {
        if (dirtyCells) dirtyCells->markTypeBox(g.type, g.xPix, g.yPix);
        // Type and pixel position follow the object, but the cell does not, since the row list is
        // sorted by it. The old picture's box is marked above, while the old type and position are
        // still known.
        g.type = o.tipo;
        g.xPix = o.xPix, g.yPix = o.yPix;
    }
    copyPicture(e, o);
}

void cGhostBuildings::refresh(bool recompute) {
    for (int y = 0; y < battleMapSize.height; ++y)
        for (int32_t e = rows_[y], next = 0; e != 0; e = next) {
            next = next_[size_t(e)];
            tGhost& g = pool_[size_t(e)];
            if (!buildingType(g.type)) drop(e);
            else if (g.ghost) {
                // A ghost lasts only while fog of war is on and its picture is out of sight.
                if (!localView.fogOfWar || !pictureHidden(g)) drop(e);
            } else {
                refreshLiving(e, recompute);
            }
            // A drop may have freed the next entry (a ghost under a building).
            if (next != 0 && pool_[size_t(next)].type == 0 && pool_[size_t(next)].id == 0) next = 0;
        }
}

// Gone objects are handled before new ones are added. remove frees the id, by ghost or by drop, so
// that add does not take an object that reuses it for one already remembered.
void cGhostBuildings::follow() {
    if (!objectLists) return;
    // Entries whose object is gone, or whose id now names another object.
    for (int y = 0; y < 256; ++y)
        for (int32_t e = rows_[y], next = 0; e != 0; e = next) {
            next = next_[size_t(e)];
            const tGhost& g = pool_[size_t(e)];
            if (g.ghost || g.id == 0) continue;
            const tObject& o = objectPool[g.id];
            // A change of cell or owner counts as another object. A change of type does not, as
            // refreshLiving takes that over in place.
            const bool same = objectLists->isUnit(g.id) && o.xCel == g.xCel && o.yCel == g.yCel && o.player == g.owner;
            if (!same) remove(g.id, false);
        }
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id))
        if (!isLocalPlayer(objectPool[id].player) && buildingType(objectPool[id].tipo)) add(id);
}

void cGhostBuildings::addDrawItems(cDrawLists& lists, int x0, int y0, int x1, int y1, int scrollX, int scrollY,
                                   bool (*dirty)(int x, int y, int w, int h)) {
    for (int y = std::max(y0, 0); y < std::min(y1, 256); ++y)
        for (int32_t e = rows_[y]; e != 0; e = next_[size_t(e)]) {
            const tGhost& g = pool_[size_t(e)];
            // A building in sight is skipped because the frame's own object pass draws it; that
            // pass in turn leaves out hidden objects, so the two complement each other. The
            // rectangle is tested against the anchor cell, and x1 and y1 are exclusive.
            if (g.xCel < x0 || g.xCel >= x1 || !g.seen || !(g.ghost || g.hidden)) continue;
            const tTypeInfo& t = typeInfoOrEmpty(g.type);
            if (dirty && !dirty(g.xPix - scrollX, g.yPix - scrollY, t.picWidth, t.picHeight)) continue;
            for (int p = 0; p < g.partCount; ++p) {
                // Shifted in a copy: the stored part keeps its map position for later frames with
                // another scroll.
                tDrawItem item = g.parts[p];
                item.x = int16_t(item.x - scrollX);
                item.y = int16_t(item.y - scrollY);
                lists.add(g.type == 255 ? LAYER_SITES : LAYER_GROUND_OBJECTS, item);
            }
            if (hoveredAsTarget(g)) addHighlight(lists, g, scrollX, scrollY);
        }
}

// While a command waits for its map target, the remembered building under
// the cursor is the one the interface names by owner, type and cell.
bool cGhostBuildings::hoveredAsTarget(const tGhost& g) {
    if (!interf || interf->orderMode == 0xFFFF || !interf->hoverGhostActive) return false;
    const tGhostHit hit = interf->hoverGhost;
    return hit.cellX == g.xCel && hit.cellY == g.yCel && hit.type == g.type && hit.owner == g.owner;
}

// The type's overlay in the owner's colour, lit as a hovered object's ring;
// the ground under it is drawn again so the overlay leaves no trail.
void cGhostBuildings::addHighlight(cDrawLists& lists, const tGhost& g, int scrollX, int scrollY) {
    const tTypeInfo& t = typeInfoOrEmpty(g.type);
    if (t.overlaySprite == kNoneWord) return;
    tDrawItem item{};
    item.sprite = t.overlaySprite;
    // Colours run from 0 to 7, and 8 stands in when the owner has none or there is no player
    // table. The palette is then four steps on, so colour 2 uses palette 6.
    item.colour = uint8_t(players && g.owner < 8 ? std::clamp(int(players->colour(g.owner)), 0, 7) : 8);
    item.palette = item.colour + kGhostHoverPaletteSteps;
    item.level = kGhostHoverLevel;
    item.x = int16_t(g.xPix + t.overlayX - scrollX);
    item.y = int16_t(g.yPix + g.altitude + t.overlayY - scrollY);
    item.width = t.picWidth;
    item.height = t.picHeight;
    item.part = kOverlayPart;
    lists.add(LAYER_GROUND_OVERLAYS, item);
    if (dirtyCells) dirtyCells->invalidateTypeTerrain(g.type, g.xCel, g.yCel);
}

void cGhostBuildings::collectMinimapDots(cMinimap& minimap) const {
    for (int y = 0; y < 256; ++y)
        for (int32_t e = rows_[y]; e != 0; e = next_[size_t(e)]) {
            const tGhost& g = pool_[size_t(e)];
            // Only remembered places get a dot here: a building in sight has hidden at 0 and is
            // passed over, while a ghost keeps the hidden flag it had when its object went.
            if (!g.seen || !g.hidden || g.unexplored) continue;
            const tTypeInfo& t = typeInfoOrEmpty(g.type);
            if (t.minimapMode == 0 || t.minimapMode == 255) continue;
            uint16_t colour = 0;
            if (g.id) colour = minimap.dotColour(g.id);
            else {
                // Without an object the colour is found in steps: the type's own value, or that of
                // type 256 for a site with siteA set, then the owner's colour if that value is 0.
                // Owners above 8 share slot 8.
                colour = g.type == 255 && g.siteA ? typeInfoOrEmpty(256).minimapValue : t.minimapValue;
                if (colour == 0) colour = minimap.playerColours[std::min<int>(g.owner, 8)];
                colour = minimap.ghostDotColour(g.xCel, g.yCel, colour);
            }
            minimap.addDot(1, {g.xCel, g.yCel, colour, uint8_t(std::min<int>(t.minimapMode, 5)), 0});
        }
}

// Searches anchors up to three rows away, nearest first: for y 20 the rows are 20, 21, 19, 22, 18,
// 23 and 17. Entries not yet seen are passed over. The pointer leads into the pool, so it must not
// be kept across a call that drops entries or loads.
const tGhost* cGhostBuildings::findAt(int x, int y) const {
    for (int dy : kNearRows) {
        if (dy == 4 || dy == -4) break;
        const int row = y + dy;
        if (row < 1 || row > battleMapSize.height - 2) continue;
        for (int32_t e = rows_[row]; e != 0; e = next_[size_t(e)])
            if (pool_[size_t(e)].seen && covers(pool_[size_t(e)], x, y)) return &pool_[size_t(e)];
    }
    return nullptr;
}

const tGhost* cGhostBuildings::hitTest(int px, int py, int rowFirst, int rowLast) const {
    // Division rounds towards zero, so without this test a py of -5 would count as row 0.
    if (px < 0 || py < 0) return nullptr;
    for (int dy : kNearRows) {
        if (dy == 4 || dy == -4) break;
        // The same order as in findAt, starting from the pixel's row: py 250 gives row 10, then
        // 11, 9, 12, 8, 13 and 7.
        const int row = py / kCellPixelsY + dy;
        if (row < std::max(rowFirst, 0) || row > std::min(rowLast, 255)) continue;
        for (int32_t e = rows_[row]; e != 0; e = next_[size_t(e)]) {
            const tGhost& g = pool_[size_t(e)];
            if (g.seen && typeClickHit(g.type, g.xPix, g.yPix + g.altitude, px, py)) return &g;
        }
    }
    return nullptr;
}

// --- the saved form ---------------------------------------------------------------

namespace {

void writePart(ByteWriter& w, size_t at, const tDrawItem& p) {
    w.i32(at, p.sprite);
    w.i32(at + 4, p.palette);  // a palette index, never an address
    w.u16(at + 8, p.colourArg);
    w.i16(at + 10, p.x), w.i16(at + 12, p.y), w.i16(at + 14, p.x2), w.i16(at + 16, p.y2);
    w.u8(at + 18, p.level), w.u8(at + 19, p.mirrored), w.u8(at + 20, p.layer), w.u8(at + 21, p.colourMode);
    w.u8(at + 22, p.part);
}

// The entry's type and owner must already be read and checked, since size and colour are rebuilt
// from them. A part number below kTypeParts takes that part's size; others, such as the base
// sprite, take the whole picture's.
tDrawItem readPart(ByteReader& in, size_t at, const tGhost& g) {
    tDrawItem p;
    p.sprite = in.i32(at);
    p.palette = in.i32(at + 4);
    p.colourArg = in.u16(at + 8);
    p.x = in.i16(at + 10), p.y = in.i16(at + 12), p.x2 = in.i16(at + 14), p.y2 = in.i16(at + 16);
    p.level = in.u8(at + 18), p.mirrored = in.u8(at + 19), p.layer = in.u8(at + 20), p.colourMode = in.u8(at + 21);
    p.part = in.u8(at + 22);
    // What the saved form leaves out comes from the type and the owner again.
    const tTypeInfo& t = typeInfoOrEmpty(g.type);
    p.width = p.part < kTypeParts ? t.parts[p.part].width : t.picWidth;
    p.height = p.part < kTypeParts ? t.parts[p.part].height : t.picHeight;
    p.colour = uint8_t(g.owner < 8 && players ? std::clamp<int>(players->colour(g.owner), 0, 7) : 8);
    return p;
}

// A record's bytes that must hold for the game to use it.
// The first field of a saved entry outside its range, null when it is usable.
const char* ghostFault(const tGhost& g) {
    if (g.type >= kTypeCount) return "type";
    // The drawing loop runs to partCount without a test of its own, so a larger value would read
    // past parts.
    if (g.partCount < 0 || g.partCount > kGhostParts) return "partCount";
    if (g.owner > 8) return "owner";
    if (g.ghost > 1) return "ghost";
    if (g.seen > 1) return "seen";
    if (g.hidden > 1) return "hidden";
    if (g.unexplored > 1) return "unexplored";
    if (g.frozen > 1) return "frozen";
    // A ghost keeps no id; a building still standing keeps its own.
    if ((g.ghost == 0) != (g.id != 0) || g.id >= 4096) return "id";
    return nullptr;
}

}  // namespace

std::vector<uint8_t> cGhostBuildings::save() const {
    // The buffer is sized from count_ but filled from the rows, so the two must agree. Two entries
    // take 4 + 2 * 165 = 334 bytes.
    std::vector<uint8_t> out(4 + size_t(count_) * kGhostSavedSize, 0);
    ByteWriter w(out.data(), out.size());
    w.i32(0, count_);
    size_t at = 4;
    for (int y = 0; y < 256; ++y)
        for (int32_t e = rows_[y]; e != 0; e = next_[size_t(e)], at += kGhostSavedSize) {
            const tGhost& g = pool_[size_t(e)];
            // All six part slots are written, used or not, so that each entry has the same length.
            for (int p = 0; p < kGhostParts; ++p) writePart(w, at + size_t(p) * kPartBytes, g.parts[p]);
            w.u32(at + 138, 0);  // the type record: found again from the type
            w.i32(at + 142, g.partCount);
            w.u8(at + 146, g.owner), w.u8(at + 147, g.ghost), w.u16(at + 148, g.type), w.u8(at + 150, g.siteA);
            w.u16(at + 151, g.id), w.i16(at + 153, g.xPix), w.i16(at + 155, g.yPix);
            w.u8(at + 157, g.xCel), w.u8(at + 158, g.yCel), w.u8(at + 159, g.altitude);
            w.u8(at + 160, g.hidden), w.u8(at + 161, g.unexplored), w.u8(at + 162, g.seen), w.u8(at + 163, g.look);
            w.u8(at + 164, g.frozen);
        }
    return out;
}

bool cGhostBuildings::parseSaved(const uint8_t* bytes, size_t size, std::vector<tGhost>& entries, std::string* why) const {
    auto refuse = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    ByteReader in(bytes, size);
    const int32_t n = in.i32(0);
    if (!in.ok()) return refuse("the remembered buildings are cut short");
    // The count is checked before anything is sized from it. One slot of the pool is reserved, so
    // the limit is one less than its size.
    if (n < 0 || n > int32_t(pool_.size()) - 1)
        return refuse("its field count " + std::to_string(n) + " lies outside 0 .. " + std::to_string(int32_t(pool_.size()) - 1));
    if (size != 4 + size_t(n) * kGhostSavedSize) return refuse("the remembered buildings are cut short");
    entries.assign(static_cast<size_t>(n), tGhost{});
    for (int32_t i = 0; i < n; ++i) {
        const size_t at = 4 + size_t(i) * kGhostSavedSize;
        tGhost& g = entries[size_t(i)];
        g.partCount = in.i32(at + 142);
        g.owner = in.u8(at + 146), g.ghost = in.u8(at + 147), g.type = in.u16(at + 148), g.siteA = in.u8(at + 150);
        g.id = in.u16(at + 151), g.xPix = in.i16(at + 153), g.yPix = in.i16(at + 155);
        g.xCel = in.u8(at + 157), g.yCel = in.u8(at + 158), g.altitude = in.u8(at + 159);
        g.hidden = in.u8(at + 160), g.unexplored = in.u8(at + 161), g.seen = in.u8(at + 162), g.look = in.u8(at + 163);
        g.frozen = in.u8(at + 164);
        // Row by row, each row sorted by x, as the lists keep them.
        const bool ordered = i == 0 || entries[size_t(i - 1)].yCel < g.yCel ||
                             (entries[size_t(i - 1)].yCel == g.yCel && entries[size_t(i - 1)].xCel <= g.xCel);
        const std::string entry = "remembered building " + std::to_string(i);
        if (const char* field = ghostFault(g)) return refuse(entry + ": its field " + field + " lies outside its range");
        if (!ordered) return refuse(entry + ": its cell " + std::to_string(g.xCel) + ", " + std::to_string(g.yCel) +
                                    " breaks the row order");
        if (in.u32(at + 138) != 0) return refuse(entry + ": its field type record is not 0");
        for (int p = 0; p < kGhostParts; ++p) g.parts[p] = readPart(in, at + size_t(p) * kPartBytes, g);
    }
    return true;
}

bool cGhostBuildings::load(const uint8_t* bytes, size_t size) {
    std::vector<tGhost> entries;
    // Everything is parsed into a separate list first, so a refused form leaves the present
    // entries as they were.
    if (!parseSaved(bytes, size, entries)) return false;
    *this = cGhostBuildings(int(pool_.size()));
    // takeFree cannot fail here, as the pool is fresh and the count was checked against its size.
    // link would not do in place of the append: it puts an entry before others with equal x and so
    // would reverse those that share a cell.
    for (const tGhost& g : entries) {
        const int e = takeFree();
        pool_[size_t(e)] = g;
        // Appending keeps the saved order within each row.
        int32_t* tail = &rows_[g.yCel];
        while (*tail != 0) tail = &next_[size_t(*tail)];
        next_[size_t(e)] = 0;
        *tail = e;
        // The marks are not part of the saved form and are rebuilt from the seen entries.
        if (g.seen) markFootprint(g, true);
    }
    return true;
}

namespace {

// Needs objectLists to be set; the one caller has tested it.
void staleVisibility() {
    for (uint16_t id = objectLists->topoAllocUnit(); id != 0; id = objectLists->link(id)) objectPool[id].resetVisibility();
}

}  // namespace

// The order matters: the sight is added first, follow makes the entries, and refresh records as
// seen what the reveals show. Only then is the same sight taken away again. Without reveals the
// entries are still brought up to date.
void rememberAtOpening(cGhostBuildings& ghosts, const std::vector<tLoadReveal>& reveals) {
    const bool reveal = lista && objectLists && !reveals.empty();
    if (reveal)
        for (const tLoadReveal& r : reveals) lista->addSight(r.x, r.y, r.radius, kFullDisc);
    ghosts.follow();
    ghosts.refresh(true);
    if (!reveal) return;
    for (const tLoadReveal& r : reveals) lista->removeSight(r.x, r.y, r.radius, kFullDisc);
    staleVisibility();  // the objects were judged with the reveals in sight
}

// --- saved-game block: the saved form, whose count gives its length ---

bool cGhostBuildings::saveBlock(cSaveBody& out) const {
    const std::vector<uint8_t> bytes = save();
    // The room is asked for before anything is appended, so a refusal leaves the body without half
    // a block.
    if (!out.reserve(bytes.size())) return false;
    out.bytes.bytes(bytes);
    return true;
}

// The size of the block at the cursor from its count; 0 when the count is
// cut short, negative or more than the pool holds.
size_t cGhostBuildings::blockSize(tSaveCursor& in) const {
    // Reads through a copy, so a failed read does not mark the cursor's own reader. A valid block
    // has at least the 4 bytes of its count, which leaves 0 free to mean a bad one.
    ByteReader head = in.in;
    const int32_t n = head.i32(in.at);
    if (!head.ok() || n < 0 || n > int32_t(pool_.size()) - 1) return 0;
    return 4 + size_t(n) * kGhostSavedSize;
}

bool cGhostBuildings::checkBlock(tSaveCursor& in) const {
    const size_t size = blockSize(in);
    const uint8_t* bytes = size ? in.in.at(in.at, size) : nullptr;
    // blockSize gives 0 for several causes, so the count is read again to tell one outside its
    // range from a block that is cut short.
    if (!bytes) {
        ByteReader head = in.in;
        const int32_t n = head.i32(in.at);
        const int32_t most = int32_t(pool_.size()) - 1;
        if (head.ok() && (n < 0 || n > most)) return in.refuseOutside("count", n, 0, most);
        return in.refuse("the remembered buildings are cut short");
    }
    std::vector<tGhost> entries;
    std::string why;
    if (!parseSaved(bytes, size, entries, &why)) return in.refuse(std::move(why));
    return in.skip(size);
}

bool cGhostBuildings::loadBlock(tSaveCursor& in) {
    const size_t size = blockSize(in);
    const uint8_t* bytes = size ? in.in.at(in.at, size) : nullptr;
    // The order of the tests matters: the cursor moves on only after the block has loaded.
    return bytes && load(bytes, size) && in.skip(size);
}
