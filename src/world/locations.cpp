// Locations: reset, the checked load of a scenario map's locations block, and
// the lookups the triggers use.
#include "world/locations.h"

#include "base/random.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "world/cell_grid.h"
#include "world/map_size.h"

// Keeps up to 127 rectangles of map cells in a fixed pool, where the used ones form a chain of
// indexes from firstLocation and 0 ends it. A load fills and checks a separate object and replaces
// this one only at the end, so a refused block leaves the old locations working. The lookups ask
// exists first, and for an id not in use they answer with the map's own bounds, centre or random
// cell. A walk over objects needs beginObjects before nextObject, because the position between
// calls lives in shared scan members.
cLocations* locations = nullptr;

void cLocations::reset() {
    for (int i = 0; i < kLocationIds; ++i) {
        loc[i] = tLocationRect{};
        // Chains the free ids 1 to 127 in order; the last one links to 0, the end mark.
        locNext[i] = i + 1 < kLocationIds ? i + 1 : 0;
    }
    locNext[0] = 0;
    firstLocation = 0;
    freeLocation = 1;
    locationCount = 0;
}

bool cLocations::load(tMapCursor& in, int32_t mapWidth, int32_t mapHeight, std::string& error) {
    // Reading goes through a copy of the cursor, so a refusal also leaves the caller's position
    // where it was.
    tMapCursor r = in;
    cLocations fresh;
    int32_t unused = 0;
    if (!r.i32(unused) || !r.i32(fresh.locationCount) || !r.i32(fresh.firstLocation) || !r.i32(fresh.freeLocation))
        return error = "locations block: cut short", false;
    for (auto& link : fresh.locNext)
        if (!r.i32(link)) return error = "locations block: links cut short", false;
    auto isId = [](int32_t v) { return v >= 0 && v < kLocationIds; };
    if (fresh.locationCount < 0 || fresh.locationCount >= kLocationIds || !isId(fresh.firstLocation) ||
        !isId(fresh.freeLocation))
        return error = "locations block: count or list head out of range", false;
    for (int32_t link : fresh.locNext)
        if (!isId(link)) return error = "locations block: a link leaves the pool", false;
    for (int32_t k = 0; k < fresh.locationCount; ++k) {
        int32_t v[5];
        for (auto& f : v)
            if (!r.i32(f)) return error = "locations block: entry cut short", false;
        if (v[0] <= 0 || v[0] >= kLocationIds) return error = "locations block: entry id out of range", false;
        // An entry is id, left, top, right, bottom: edges 96, 48, 240, 120 become cells 2, 2, 5,
        // 5.
        const tLocationRect c{v[1] / 48, v[2] / 24, v[3] / 48, v[4] / 24};
        if (c.left < 0 || c.top < 0 || c.left > c.right || c.top > c.bottom || c.right > mapWidth ||
            c.bottom > mapHeight)
            return error = "locations block: a rectangle leaves the map", false;
        fresh.loc[v[0]] = c;
    }
    // The used list must be a chain of distinct ids of the stated length.
    bool seen[kLocationIds] = {};
    int32_t n = 0;
    // With a count of 2, links that run 3, 5, 3 are refused at the third visit, so a ring cannot
    // hang the load.
    for (int32_t id = fresh.firstLocation; id != 0; id = fresh.locNext[id]) {
        if (seen[id] || ++n > fresh.locationCount) return error = "locations block: the list does not hold together", false;
        seen[id] = true;
    }
    if (n != fresh.locationCount) return error = "locations block: the list is shorter than its count", false;
    *this = fresh;
    in = r;
    return true;
}

bool cLocations::exists(int32_t id) const {
    if (id <= 0 || id >= kLocationIds) return false;
    // The step limit ends the search even if the links form a ring.
    for (int32_t k = firstLocation, n = 0; k != 0 && n < kLocationIds; k = locNext[k], ++n)
        if (k == id) return true;
    return false;
}

tLocationRect cLocations::rect(int32_t id, int32_t mapWidth, int32_t mapHeight) const {
    if (exists(id)) return loc[id];
    // Right and bottom are exclusive, so a map 64 wide gives columns 1 to 62.
    return {1, 1, mapWidth - 1, mapHeight - 1};
}

void cLocations::centre(int32_t id, int& x, int& y) const {
    if (!exists(id)) {
        x = battleMapSize.width >> 1;
        y = battleMapSize.height >> 1;
        return;
    }
    x = (loc[id].left + loc[id].right) >> 1;
    y = (loc[id].top + loc[id].bottom) >> 1;
}

void cLocations::randomCell(int32_t id, int& x, int& y) const {
    if (!exists(id)) {
        // x is drawn before y; swapping the two would give other cells from the same random
        // sequence.
        x = 1 + rnd->nextInt(battleMapSize.width - 2);
        y = 1 + rnd->nextInt(battleMapSize.height - 2);
        return;
    }
    const tLocationRect& r = loc[id];
    x = r.left + rnd->nextInt(r.right - r.left);
    y = r.top + rnd->nextInt(r.bottom - r.top);
}

namespace {

// Keeps [low, low + size) inside 1..limit - 1 around `at`, as a moved location does.
void placeSpan(int32_t at, int32_t size, int32_t limit, int32_t& low, int32_t& high) {
    // With size 5 and limit 64, `at` 10 gives 8..13, 1 is pushed up to 1..6 and 63 is pulled back
    // to 58..63.
    low = at - size / 2;
    if (low < 1) low = 1;
    high = low + size;
    if (high > limit - 1) {
        high = limit - 1;
        low = high - size;
    }
}

}  // namespace

void cLocations::moveTo(int32_t id, int x, int y) {
    if (!exists(id)) return;
    tLocationRect& r = loc[id];
    // The size is worked out before the call writes the edges through its references, so a move
    // keeps width and height.
    placeSpan(x, r.right - r.left, battleMapSize.width, r.left, r.right);
    placeSpan(y, r.bottom - r.top, battleMapSize.height, r.top, r.bottom);
}

// Id 0 never exists as a location, so it starts the unit list walk that nextObject continues.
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
    const tLocationRect& r = loc[id];
    // Neither loop sets a start value: each call resumes at the cell where the last one returned.
    for (; scanY < r.bottom; scanY++, scanX = r.left) {
        for (; scanX < r.right; ++scanX, scanPhase = 0) {
            const uint32_t w = cellGrid->word(scanX, scanY);
            if (scanPhase == 0) {
                // The phase moves on before the return. A cell with both anchors gives its air
                // object now and its ground object on the next call; phase 2 then lets the scan
                // leave the cell.
                scanPhase = 1;
                if (w & CELL_AIR_ANCHOR) return cellGrid->objAer(scanX, scanY);
            }
            if (scanPhase == 1) {
                scanPhase = 2;
                if (w & CELL_GROUND_ANCHOR) return cellGrid->objTer(scanX, scanY);
            }
        }
    }
    return 0;
}
