// Ring searches for a cell to put something on, and the placement-mask and
// building-entrance tests. Every cell is checked against the map before the
// grid is read, so a wanted cell near the edge never reads outside the map.
#include "world/movement/cell_search.h"

#include <algorithm>
#include <cstdlib>

#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/economy/research_tree.h"
#include "world/map/cell_grid.h"
#include "world/map/directions.h"
#include "world/map/map_size.h"
#include "world/sight/targeting.h"

// Rows are the x offset index j (dx = j - 4), columns the y offset (dy = i - 4).
const uint8_t kPlacementMasks[3][8][8] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 1, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 1, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1, 0, 0},
     {0, 0, 1, 1, 1, 1, 1, 0}, {0, 0, 1, 1, 1, 1, 1, 0}, {0, 0, 1, 1, 1, 1, 1, 0},
     {0, 0, 0, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 1, 0, 0}, {0, 0, 1, 1, 1, 1, 1, 0},
     {0, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1},
     {0, 0, 1, 1, 1, 1, 1, 0}, {0, 0, 0, 1, 1, 1, 0, 0}},
};

namespace {

// The interior of a 256-wide map is 1..254, so two interior cells are at most 253 rings apart and
// this limit reaches them all.
constexpr int kWideRings = 254;
constexpr int kNearRings = 5;
// Entry 0 is the cell itself, so loops starting at 1 visit only the eight neighbours, beginning at
// dy = -1.
constexpr int kNeighbourDx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kNeighbourDy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};

const tMapSize& map() { return battleMapSize; }

// Reads the grid without a bounds test, so callers check the position first.
bool freeAir(int x, int y) {
    return (cellGrid->word(x, y) & (CELL_OBJ_AER_MASK | CELL_RESERV_AER)) == 0 &&
           cellGrid->terrainClass(x, y) != TERRAIN_CLASS_BORDER;
}

bool freeGround(int x, int y) { return cellGrid->freeForGroundUnit(x, y); }

// Tests the wanted cell, then rings 1..rings in walk order; the first cell
// that `accept` takes replaces (x, y). Returns whether one was found.
template <class F>
bool ringSearch(int& x, int& y, int rings, F&& accept) {
    if (accept(x, y)) return true;
    for (int k = 1; k <= rings; ++k) {
        // Stops once the ring encloses the map on all four sides, as larger rings would too. On a
        // 10 x 10 map from (5, 5), ring 5 is still walked and ring 6 ends the search.
        if (x - k < 0 && y - k < 0 && x + k >= map().width && y + k >= map().height) break;
        for (int i = 0; i < 8 * k; ++i) {
            int cx, cy;
            ringCell(x, y, k, i, cx, cy);
            // Ring cells can lie off the map, so `accept` has to test bounds before reading the
            // grid. The centre is overwritten only on success; a failed search leaves the caller's
            // cell as it was.
            if (accept(cx, cy)) {
                x = cx;
                y = cy;
                return true;
            }
        }
    }
    return false;
}

bool isResourceSite(uint16_t type) {
    return type == 16 || type == 17 || type == 40 || type == 41 || type == 255;
}

bool nearSpentSite(int x, int y) {
    for (int n = 0; n < 9; ++n) {
        const int cx = x + kNeighbourDx[n], cy = y + kNeighbourDy[n];
        if (!map().onMap(cx, cy)) continue;
        const uint16_t g = cellGrid->objTer(cx, cy);
        if (g && isResourceSite(objectPool[g].tipo) && objectPool[g].get<uint8_t>(OFS_SITE_KIND) == 0)
            return true;
    }
    return false;
}

bool airCellFor(uint16_t unit, int x, int y) {
    const uint16_t air = cellGrid->objAer(x, y);
    // The unit's own cell passes even when it is reserved; for an empty cell the reservation
    // counts.
    if (air == unit) return true;
    return air == 0 && !cellGrid->has(x, y, CELL_RESERV_AER);
}

// The three rows kept free at the bottom let callers read y + 2. With height 64, y is at most 60
// and y + 2 at most 62, the last interior row.
bool dropBounds(int x, int y) { return x > 0 && x < map().width - 1 && y > 0 && y < map().height - 3; }

bool hasDropGroundBelow(int x, int y) {
    // Any one of nine cells is enough, three in each of the next three rows. Row y + 3 can be the
    // border, so each cell gets its own interior test.
    for (int i = 1; i <= 3; ++i)
        for (int k = -1; k <= 1; ++k)
            if (map().interior(x + k, y + i) && freeGround(x + k, y + i)) return true;
    return false;
}

}  // namespace

void ringCell(int x, int y, int k, int index, int& outX, int& outY) {
    // Walks the square from its low corner, 2k steps a side, so indexes 0..8k-1 meet each cell
    // once. For k = 1 around (5, 5), index 0 is (4, 4), 2 is (6, 4), 4 is (6, 6) and 7 is (4, 5).
    const int side = 2 * k;
    if (index <= side) {
        outX = x - k + index, outY = y - k;
    } else if (index <= 2 * side) {
        outX = x + k, outY = y - k + (index - side);
    } else if (index <= 3 * side) {
        outX = x + k - (index - 2 * side), outY = y + k;
    } else {
        outX = x - k, outY = y + k - (index - 3 * side);
    }
}

bool isFreeGroundCell(int x, int y) { return map().interior(x, y) && freeGround(x, y); }

bool hasFreeGroundCellAround(int x, int y) {
    for (int d = 0; d < 8; ++d)
        if (isFreeGroundCell(x + kDirX[d], y + kDirY[d])) return true;
    return false;
}

bool findFreeGroundCellAside(int x, int y, int offX, int offY, int& outX, int& outY) {
    for (int d = 0; d < 8; ++d) {
        const int cx = x + kDirX[d], cy = y + kDirY[d];
        // The larger axis distance must be at least 2, which rules out (offX, offY) and its eight
        // neighbours. With (5, 5) to avoid, (6, 4) is skipped and (7, 5) may be taken.
        if (std::max(std::abs(cx - offX), std::abs(cy - offY)) < 2 || !isFreeGroundCell(cx, cy)) continue;
        outX = cx;
        outY = cy;
        return true;
    }
    return false;
}

bool isAreaClear(int mask, int x, int y) {
    if (mask < 0 || mask > 2) return false;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            if (!kPlacementMasks[mask][j][i]) continue;
            // Subtracting 4 centres the mask: mask 0 marks indexes 3..5 on both axes, so it covers
            // x - 1..x + 1 and y - 1..y + 1. A marked cell off the map fails the whole area.
            const int cx = x + j - 4, cy = y + i - 4;
            if (!map().onMap(cx, cy) || !cellGrid->freeForPlacement(cx, cy)) return false;
        }
    return true;
}

bool findFreeAirCell(int& x, int& y) {
    return ringSearch(x, y, kWideRings, [](int cx, int cy) { return map().interior(cx, cy) && freeAir(cx, cy); });
}

bool findFreeGroundCell(int& x, int& y) { return ringSearch(x, y, kWideRings, isFreeGroundCell); }

bool findFreeGroundCellNearOpen(int& x, int& y) {
    return ringSearch(x, y, kWideRings, [](int cx, int cy) {
        if (!isFreeGroundCell(cx, cy)) return false;
        // The neighbours need no bounds test, because the cell just passed as interior and so each
        // neighbour is on the map.
        for (int n = 1; n < 9; ++n)
            if (cellGrid->terrainClass(cx + kNeighbourDx[n], cy + kNeighbourDy[n]) == 0) return true;
        return false;
    });
}

void findClearCellNear(int& x, int& y) {
    // The result is ignored: when no cell within five rings qualifies, the wanted one stays.
    ringSearch(x, y, kNearRings, [](int cx, int cy) { return map().interior(cx, cy) && !nearSpentSite(cx, cy); });
}

bool findAirDropCell(uint16_t unit, int& x, int& y) {
    return ringSearch(x, y, kWideRings, [unit](int cx, int cy) {
        // dropBounds has to come first, as it makes both the air cell and the ground cell at y + 2
        // readable.
        return dropBounds(cx, cy) && airCellFor(unit, cx, cy) && freeGround(cx, cy + 2);
    });
}

void findAirDropCellUpgraded(uint16_t unit, int& x, int& y) {
    const tObject* o = isObjectIdInRange(unit) ? &objectPool[unit] : nullptr;
    // An id out of range, no research tree or an unfinished research all fall back to the stricter
    // search.
    if (!o || !researchTree || !researchTree->isCompleted(110, o->techOwner)) {
        findAirDropCell(unit, x, y);
        return;
    }
    ringSearch(x, y, kWideRings, [unit](int cx, int cy) {
        if (!dropBounds(cx, cy)) return false;
        const uint16_t air = cellGrid->objAer(cx, cy);
        // Unlike airCellFor, this ignores air reservations, and the ground may be any cell that
        // hasDropGroundBelow finds.
        return (air == 0 || air == unit) && hasDropGroundBelow(cx, cy);
    });
}

void findCellWithFreeAirAbove(uint16_t unit, int& x, int& y) {
    ringSearch(x, y, kWideRings, [unit](int cx, int cy) {
        // cy starts at 3, so the air cell read at cy - 2 is in row 1 or further in.
        if (!(cx > 0 && cx < map().width - 1 && cy > 2 && cy < map().height - 1)) return false;
        if (cellGrid->word(cx, cy - 2) & (CELL_OBJ_AER_MASK | CELL_RESERV_AER)) return false;
        return cellGrid->objTer(cx, cy) == unit || freeGround(cx, cy);
    });
}

int findClearArea(int mask, int& x, int& y, int rings) {
    // Zero rings still test the wanted cell itself.
    if (rings < 0) rings = 0;
    if (rings > kWideRings) rings = kWideRings;
    return ringSearch(x, y, rings, [mask](int cx, int cy) { return map().interior(cx, cy) && isAreaClear(mask, cx, cy); });
}

namespace {

bool isEntranceFor(uint16_t unit, uint16_t b, int x, int y) {
    const tObject& u = objectPool[unit];
    const tObject& o = objectPool[b];
    const tTypeInfo* t = o.info();
    if (!t || t->kind != TYPEKIND_BUILDING || o.tipo == 256 || !isAlliedToPlayer(u.player, b)) return false;
    // The building's own cell maps to footprint[3][4]. For a building at (20, 20), the cell (21,
    // 19) gives j = 4 and i = 3; the range test below must precede the table read.
    const int j = x - o.xCel + 3, i = y - o.yCel + 4;
    if (j < 0 || j >= kFootprintColumns || i < 0 || i >= kFootprintRows) return false;
    const uint8_t byte = t->footprint[j][i];
    // A footprint mark of 3 admits a unit of any type, a mark of 4 only type 0.
    return byte == 3 || (byte == 4 && u.tipo == 0);
}

bool isEntranceCandidate(int x, int y) {
    if (!map().onMap(x, y) || cellGrid->has(x, y, CELL_RESERV_TER) || cellGrid->terrainClass(x, y) != 0)
        return false;
    const uint16_t g = cellGrid->objTer(x, y);
    const tTypeInfo* t = g ? objectPool[g].info() : nullptr;
    // Objects other than buildings do not rule a cell out, nor does an object without type info.
    return g == 0 || !t || t->kind != TYPEKIND_BUILDING;
}

}  // namespace

int findBuildingEntranceCell(tOrder& order, uint16_t unit) {
    if (!isObjectIdInRange(unit)) return 0;
    const int x = order.x, y = order.y;
    bool entrance = false;
    for (int n = 0; n < 9 && !entrance; ++n) {
        const int cx = x + kNeighbourDx[n], cy = y + kNeighbourDy[n];
        if (!map().onMap(cx, cy)) continue;
        const uint16_t b = cellGrid->objTer(cx, cy);
        // Buildings are looked up through the cells around the target, but it is the target itself
        // that is tested against each footprint, since the entrance cell need not hold the
        // building's id.
        entrance = b != 0 && isEntranceFor(unit, b, x, y);
    }
    if (!entrance) return 0;
    for (int n = 1; n < 9; ++n) {
        const int cx = x + kNeighbourDx[n], cy = y + kNeighbourDy[n];
        // There is no break, so the last candidate wins: if entries 3 and 5 both qualify, the
        // order ends at (x, y + 1). x and y are copies, so rewriting the order does not shift the
        // centre. With no candidate the order keeps its cell and the result is still 1.
        if (isEntranceCandidate(cx, cy)) order.x = uint8_t(cx), order.y = uint8_t(cy);
    }
    return 1;
}
