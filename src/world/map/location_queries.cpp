// The location queries of the triggers: new locations, centre, random cell,
// moves, the object walk and the cached unit counts.
#include <cstring>

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/map/locations.h"
#include "world/map/unit_selectors.h"
#include "world/player_table.h"

namespace {

// Answers the triggers' questions about one rectangle or the whole map, and adds and moves
// rectangles. A new location takes its slot from the free list and goes to the end of the used
// list; an id counts as a location only while exists finds it there. An object walk keeps its
// position between calls, so beginObjects must come before nextObject, with the same id. Counts
// come from a cell scan or a unit walk and stay cached until clearCounts drops them or their slot
// is reused, so fresh numbers after a change need a clear first.
int32_t mapWidth() { return battleMap ? battleMap->width : 0; }
int32_t mapHeight() { return battleMap ? battleMap->height : 0; }
int32_t playerCount() { return players ? players->count() : 0; }

constexpr uint16_t kCarriedBoxFirst = 178, kCarriedFlag = 186;

// The carried box or flag's count row, or -1.
int32_t carriedRow(const tObject& o) {
    if ((o.tipo != 1 && o.tipo != 31) || o.state == ST_DYING) return -1;
    const uint16_t c = o.get<uint16_t>(OFS_CARRIED_OBJECT);
    if (!isObjectIdInRange(c)) return -1;
    const uint16_t t = objectPool[c].tipo;
    if (t == kCarriedFlag) return SEL_FLAG;
    // Types 178 to 185 land on rows 72 to 79: type 180 gives 180 - 106 = 74.
    if (t >= kCarriedBoxFirst && t < kCarriedFlag) return int32_t(t) - 106;
    return -1;
}

void countGroupAndHero(uint16_t* row, const tObject& o) {
    // A trigGroup of 8 or more has no column of its own and is left out.
    if (o.trigGroup < 8) ++row[SEL_GROUP + o.trigGroup];
    if (o.variant != kNoHero) ++row[SEL_HERO + o.variant];
}

}  // namespace

int32_t cLocations::add(int32_t left, int32_t top, int32_t width, int32_t height) {
    const int32_t id = freeLocation;
    // A free slot whose link is 0 is the last one and stays where it is, so freeLocation does not
    // run down to 0 here. After reset this allows 126 additions, ids 1 to 126.
    if (id <= 0 || id >= kLocationIds || locNext[id] == 0) return 0;
    freeLocation = locNext[id];
    locNext[id] = 0;
    if (firstLocation == 0) firstLocation = id;
    else {
        int32_t last = firstLocation;
        // Appending at the tail keeps the used list in the order of adding; the step bound ends
        // the search even if the links loop.
        for (int n = 0; locNext[last] != 0 && n < kLocationIds; ++n) last = locNext[last];
        locNext[last] = id;
    }
    // The right and bottom edges are exclusive: left 10 and width 3 give right 13, covering cells
    // 10 to 12.
    loc[id] = {left, top, left + width, top + height};
    ++locationCount;
    return id;
}

void cLocations::centre(int32_t id, int32_t& x, int32_t& y) const {
    if (!exists(id)) {
        x = mapWidth() >> 1;
        y = mapHeight() >> 1;
        return;
    }
    // Halves are rounded down: edges 10 and 13 give 23 >> 1 = 11.
    x = (loc[id].left + loc[id].right) >> 1;
    y = (loc[id].top + loc[id].bottom) >> 1;
}

void cLocations::randomCell(int32_t id, int32_t& x, int32_t& y) const {
    if (!exists(id)) {
        x = 1 + rnd->nextInt(mapWidth() - 2);
        y = 1 + rnd->nextInt(mapHeight() - 2);
        return;
    }
    x = loc[id].left + rnd->nextInt(loc[id].right - loc[id].left);
    y = loc[id].top + rnd->nextInt(loc[id].bottom - loc[id].top);
}

void cLocations::moveTo(int32_t id, int32_t x, int32_t y) {
    if (!exists(id)) return;
    auto place = [](int32_t& lo, int32_t& hi, int32_t at, int32_t limit) {
        const int32_t w = hi - lo;
        // Centres the span on the target, then shifts it back inside the border with its width
        // kept. With limit 64, width 5 and target 63, lo = 61 and hi = 66; that passes 63, so hi
        // becomes 63 and lo 58.
        lo = at - w / 2;
        if (lo < 1) lo = 1;
        hi = lo + w;
        if (hi > limit - 1) {
            hi = limit - 1;
            lo = hi - w;
        }
        // Width 64 on a map of 64 arrives here with hi = 63 and lo = -1; raising lo to 0 costs the
        // rectangle one cell.
        if (lo < 0) lo = 0;  // as wide as the map: the walks must not leave it
    };
    place(loc[id].left, loc[id].right, x, mapWidth());
    place(loc[id].top, loc[id].bottom, y, mapHeight());
}

void cLocations::beginObjects(int32_t id) {
    if (!exists(id)) {
        if (objectLists) objectLists->beginUnitWalk();
        return;
    }
    scanX = loc[id].left;
    scanY = loc[id].top;
    scanPhase = 0;
}

uint16_t cLocations::nextObject(int32_t id) {
    if (id == 0) {
        if (!objectLists) return 0;
        for (uint16_t o = objectLists->nextUnit(); o != 0; o = objectLists->nextUnit())
            if (objectPool[o].state != ST_DYING) return o;
        return 0;
    }
    if (!exists(id) || !cellGrid) return 0;
    const tLocationRect r = loc[id];
    while (scanY < r.bottom && r.left < r.right) {
        const uint32_t w = cellGrid->word(scanX, scanY);
        // The phase tells what is still to be looked at in this cell: 0 air then ground, 1 ground
        // only, 2 nothing more. A cell holding both anchors is thus answered over two calls.
        const int32_t phase = scanPhase++;
        if (phase == 0 && (w & CELL_AIR_ANCHOR)) return cellGrid->objAer(scanX, scanY);
        if (phase <= 1 && (w & CELL_GROUND_ANCHOR)) {
            scanPhase = 2;
            return cellGrid->objTer(scanX, scanY);
        }
        // Phase 0 without an anchor goes round once more on the same cell as phase 1; only after
        // that does the scan move on.
        if (phase < 1) continue;
        scanPhase = 0;
        if (++scanX >= r.right) {
            scanX = r.left;
            ++scanY;
        }
    }
    return 0;
}

void cLocations::clearCounts(int32_t entry) {
    // The map counts are dropped on each call, even when just one entry is named.
    std::memset(mapCounts, 0, sizeof mapCounts);
    mapCountsValid = 0;
    if (entry < 0) {
        for (auto& e : countCache) e = tCountEntry{};
        cacheSlot = 0;
    } else if (entry < kCacheEntries) {
        countCache[entry] = tCountEntry{};
    }
}

// One scan of the rectangle's cells into a cache entry (cells count, not objects).
static void fillCounts(cLocations::tCountEntry& e, const tLocationRect& r) {
    const int32_t n = playerCount();
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            // An object is counted once for each cell that carries its id, so one standing on 2 x
            // 2 cells inside the rectangle adds 4.
            const uint16_t air = cellGrid->objAer(x, y), gnd = cellGrid->objTer(x, y);
            if (air) {
                const tObject& o = objectPool[air];
                // The type number doubles as the column, so types from SEL_GROUND up are kept out
                // of the selector columns.
                if (o.tipo < SEL_GROUND && o.player < n) {
                    uint16_t* row = e.counts[o.player];
                    ++row[o.tipo], ++row[SEL_AIR], ++row[SEL_ANY];
                    countGroupAndHero(row, o);
                }
            }
            if (!gnd) continue;
            const tObject& o = objectPool[gnd];
            const tTypeInfo* info = o.info();
            if (o.tipo >= SEL_GROUND || !info) continue;
            if (o.player == PLAYER_NEUTRAL) {
                // Neutral critters are put in row 0, where countUnits looks for them whichever
                // player is asked about.
                if (o.tipo == 50) ++e.counts[0][SEL_CRITTER];
                continue;
            }
            if (o.player >= n) continue;
            uint16_t* row = e.counts[o.player];
            if (info->kind == TYPEKIND_UNIT) {
                ++row[o.tipo], ++row[SEL_GROUND], ++row[SEL_ANY];
                countGroupAndHero(row, o);
                const int32_t carried = carriedRow(o);
                if (carried >= 0) ++row[carried];
            } else if (info->kind == TYPEKIND_BUILDING && o.get<uint8_t>(OFS_PERCENT_SHOWN) == 100) {
                // A building enters the counts only once its shown percentage is exactly 100.
                ++row[o.tipo], ++row[SEL_BUILDING], ++row[SEL_ANY];
            }
        }
}

int32_t cLocations::countUnits(int32_t id, int32_t selector, int32_t player) {
    if (player == PLAYER_LOCAL && players) player = players->localPlayer();
    if (!exists(id) || !cellGrid) return countOnMap(selector, player);
    const int32_t p = selector == SEL_CRITTER ? 0 : player;
    // Players and selectors without a count row have none.
    if (p < 0 || p >= kCountedPlayers || selector < 0 || selector >= kCountedSelectors) return 0;
    // Unused entries have id 0, which exists refuses, so they cannot match here.
    for (const auto& e : countCache)
        if (e.id == id) return e.counts[p][selector];
    // Slots are reused in turn, 31 being followed by 0: a 33rd distinct location pushes out the
    // oldest entry.
    const int32_t c = cacheSlot;
    cacheSlot = c + 1 < kCacheEntries ? c + 1 : 0;
    // Emptying the slot matters because fillCounts only adds. It also drops the map counts, so the
    // next countOnMap that needs them walks the units again.
    clearCounts(c);
    countCache[c].id = id;
    fillCounts(countCache[c], loc[id]);
    return countCache[c].counts[p][selector];
}

int32_t cLocations::countOnMap(int32_t selector, int32_t player) {
    if (player == PLAYER_LOCAL && players) player = players->localPlayer();
    // Selectors outside the group to critter range come from the player statistics; only those
    // inside it need the walk below.
    if (selector < SEL_GROUP || selector > SEL_CRITTER)
        return players ? players->statistic(STAT_TOTAL, selector, player) : 0;
    const int32_t p = selector == SEL_CRITTER ? 0 : player;
    if (p < 0 || p >= kCountedPlayers) return 0;
    // A walk of its own: an action may ask while a location walk of the map runs.
    if (!mapCountsValid && objectLists && objectLists->beginNestedUnitWalk()) {
        std::memset(mapCounts, 0, sizeof mapCounts);
        const int32_t n = playerCount();
        for (uint16_t id = objectLists->nextUnit(); id != 0; id = objectLists->nextUnit()) {
            const tObject& o = objectPool[id];
            if (o.tipo == 50 && o.player == PLAYER_NEUTRAL) ++mapCounts[0][SEL_CRITTER - SEL_GROUP];
            const tTypeInfo* info = o.info();
            if (o.player >= n || !info || info->kind != TYPEKIND_UNIT || o.state == ST_DYING) continue;
            int32_t* row = mapCounts[o.player];
            // Columns here start at SEL_GROUP, so group 3 is simply column 3.
            if (o.trigGroup < 8) ++row[o.trigGroup];
            if (o.variant != kNoHero) ++row[SEL_HERO - SEL_GROUP + o.variant];
            const int32_t carried = carriedRow(o);
            if (carried >= 0) ++row[carried - SEL_GROUP];
        }
        objectLists->endNestedUnitWalk();
        mapCountsValid = 1;
    }
    // If no walk could begin, the table still holds the zeros left by clearCounts; the answer is 0
    // and the next call tries again.
    return mapCounts[p][selector - SEL_GROUP];
}
