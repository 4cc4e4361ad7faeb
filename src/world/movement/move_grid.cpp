// The movement grid's tables, blocked-direction masks, danger costs, path
// goals, speed levels and the saved form of a unit's move table.
#include "world/movement/move_grid.h"

#include <algorithm>
#include <cstring>

#include "base/empty_hook.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/movement/move_unit.h"

// Keeps, for each layer, a byte per cell whose bits tell which of the eight ways out are blocked,
// and a cost per cell that makes dangerous ground dearer to cross. rebuildBlockMasks derives the
// masks from cellGrid, and block and unblock calls then adjust them cell by cell. Each unit's
// goals form a stack in one shared node pool, with the order's own target beneath it. Speed level
// and headings are packed into one move entry on the unit. Research and disc shapes come through
// moveGridHooks; an empty hook is reported and has no effect.
tMoveGridHooks moveGridHooks;
cMoveGrid* moveGrid = nullptr;

cMoveGrid::cMoveGrid() {
    std::memset(sectorReached, 0, sizeof sectorReached);
    // All directions start blocked on both layers until rebuildBlockMasks opens the interior.
    std::memset(blockMask, 0xFF, sizeof blockMask);
    std::memset(dangerCost, kDangerFloor, sizeof dangerCost);
    // Bytes of 0xFF make every cost kUnreached.
    std::memset(searchGrid, 0xFF, sizeof searchGrid);
    std::memset(goalHead, 0, sizeof goalHead);
    // Chains the free nodes 1, 2, 3 and so on, with the last ending in 0. Index 0 means "no node"
    // in goalHead and goalFree, so node 0 stays out of the chain.
    for (int i = 0; i < kGoalNodes; ++i) goalNodes[i] = {0, 0, uint16_t(i + 1 < kGoalNodes ? i + 1 : 0)};
    goalNodes[0].next = 0;
    std::memset(queueNodes, 0, sizeof queueNodes);
    std::memset(bucketHead, 0, sizeof bucketHead);
}

bool cMoveGrid::load(const std::string& dataFile, std::string& error) {
    tMoveTables loaded;
    if (!readMoveTables(dataFile, loaded, error)) return false;
    tables_ = std::move(loaded);
    return true;
}

// --- blocked-direction masks ---

void cMoveGrid::rebuildBlockMasks(int width, int height) {
    // At least 3 leaves one interior cell, and at most kGridSize keeps indexes inside the arrays.
    width_ = width < 3 ? 3 : (width > kGridSize ? kGridSize : width);
    height_ = height < 3 ? 3 : (height > kGridSize ? kGridSize : height);
    std::memset(blockMask, 0xFF, sizeof blockMask);
    // The border ring keeps 0xFF, so the neighbour lookups below stay inside the map.
    for (int x = 1; x < width_ - 1; ++x)
        for (int y = 1; y < height_ - 1; ++y) {
            uint8_t air = 0;
            uint8_t ground = 0;
            for (int d = 0; d < 8; ++d) {
                const int nx = x + kDirX[d];
                const int ny = y + kDirY[d];
                if (cellGrid->reserved(LAYER_AIR, nx, ny)) air |= uint8_t(1u << d);
                // Terrain closes a cell to ground units only; the air mask looks at reservations
                // alone.
                if (cellGrid->reserved(LAYER_GROUND, nx, ny) || cellGrid->terrainClass(nx, ny) != 0)
                    ground |= uint8_t(1u << d);
            }
            blockMask[LAYER_AIR][cCellGrid::index(x, y)] = air;
            blockMask[LAYER_GROUND][cCellGrid::index(x, y)] = ground;
        }
}

// A cell is closed by marking its neighbours, not itself. The neighbour in direction i sees this
// cell in the opposite direction, so for i = 6 the bit set is (6 + 4) & 7 = 2.
void cMoveGrid::blockCell(int x, int y, int layer) {
    for (int i = 0; i < 8; ++i)
        blockMask[layer & 1][cCellGrid::index(x + kDirX[i], y + kDirY[i])] |= uint8_t(1u << ((i + 4) & 7));
}

void cMoveGrid::unblockCell(int x, int y, int layer) {
    // Impassable terrain still blocks after the occupant has gone, so the neighbours' bits must
    // stay set.
    if (cellGrid->terrainBlocks(layer & 1, x, y)) return;
    for (int i = 0; i < 8; ++i)
        blockMask[layer & 1][cCellGrid::index(x + kDirX[i], y + kDirY[i])] &= uint8_t(~(1u << ((i + 4) & 7)));
}

void cMoveGrid::setFootprint(uint16_t id, bool block) {
    if (!isObjectIdInRange(id)) return;
    // Blocking and unblocking both drop the object's pending goals.
    clearGoals(id);
    const tObject& o = objectPool[id];
    const tTypeInfo* type = typeInfo(o.tipo);
    const int layer = objectLayer(o);
    auto apply = [&](int x, int y) { block ? blockCell(x, y, layer) : unblockCell(x, y, layer); };
    if (type && type->kind == TYPEKIND_BUILDING) {
        // Entry [3][4] is the building's own cell. For a building at (20, 30), entry [0][0] is
        // cell (17, 26).
        for (int j = 0; j < kFootprintColumns; ++j)
            for (int i = 0; i < kFootprintRows; ++i)
                if (type->footprint[j][i] == 1) apply(o.xCel + j - 3, o.yCel + i - 4);
        return;
    }
    apply(o.xCel, o.yCel);
}

void cMoveGrid::blockFootprint(uint16_t id) { setFootprint(id, true); }
void cMoveGrid::unblockFootprint(uint16_t id) { setFootprint(id, false); }

// --- danger costs ---

void cMoveGrid::changeCost(int x, int y, int radius, int layer, int delta) {
    if (!moveGridHooks.discShape) {
        reportEmptyHook("moveGrid.discShape");
        return;
    }
    const tCellOffset* cells = nullptr;
    const int count = moveGridHooks.discShape(radius, &cells);
    for (int i = 0; i < count && cells; ++i) {
        const int cx = x + cells[i].dx;
        const int cy = y + cells[i].dy;
        if (cx < 0 || cx >= width_ || cy < 0 || cy >= height_) continue;
        uint8_t& c = dangerCost[layer & 1][cCellGrid::index(cx, cy)];
        // Computed as int so that the byte can't wrap: 245 + 10 is stored as 250, and 3 - 5 as 1.
        // The cap also keeps a step below kBuckets, so its bucket offset stays unambiguous.
        const int v = c + delta;
        c = uint8_t(v > kDangerCap ? kDangerCap : (v < kDangerFloor ? kDangerFloor : v));
    }
}

void cMoveGrid::raiseCost(int x, int y, int radius, int layer, int amount) { changeCost(x, y, radius, layer, amount); }
void cMoveGrid::lowerCost(int x, int y, int radius, int layer, int amount) { changeCost(x, y, radius, layer, -amount); }

// --- path goals ---

void cMoveGrid::pushGoal(uint16_t id, int x, int y) {
    if (!isObjectIdInRange(id) || goalFree == 0) return;
    const uint16_t node = goalFree;
    goalFree = goalNodes[node].next;
    goalNodes[node] = {uint8_t(x), uint8_t(y), goalHead[id]};
    goalHead[id] = node;
    ++goalCount;
}

// Hands back the goal that is current after the removal, not the one removed. With the stack
// empty, that is the order's target.
void cMoveGrid::popGoal(uint16_t id, int& x, int& y) {
    if (isObjectIdInRange(id) && goalHead[id] != 0) {
        const uint16_t node = goalHead[id];
        goalHead[id] = goalNodes[node].next;
        goalNodes[node].next = goalFree;
        goalFree = node;
        --goalCount;
    }
    currentGoal(id, x, y);
}

void cMoveGrid::currentGoal(uint16_t id, int& x, int& y) const {
    // An id out of range leaves x and y as the caller set them.
    if (!isObjectIdInRange(id)) return;
    if (goalHead[id] != 0) {
        x = goalNodes[goalHead[id]].x;
        y = goalNodes[goalHead[id]].y;
        return;
    }
    x = objectPool[id].order.x;
    y = objectPool[id].order.y;
}

// Each pop unlinks the head and returns its node to the pool, so the loop ends; the coordinates
// are discarded.
void cMoveGrid::clearGoals(uint16_t id) {
    int x = 0;
    int y = 0;
    while (isObjectIdInRange(id) && goalHead[id] != 0) popGoal(id, x, y);
}

// --- speeds ---

namespace {

// Gives 0 unless the unit's techOwner has completed the research.
int researchBonus(const tObject& unit, int research) {
    if (!moveGridHooks.isResearchCompleted || !moveGridHooks.researchEffect) {
        reportEmptyHook("moveGrid.research");
        return 0;
    }
    return moveGridHooks.isResearchCompleted(research, unit.techOwner) ? moveGridHooks.researchEffect(research) : 0;
}

}  // namespace

int cMoveGrid::loadCapacity(const tObject& unit) const {
    const tTypeInfo& type = typeInfoOrEmpty(unit.tipo);
    int capacity = type.carryCapacity();
    if (unit.tipo == 8) capacity += researchBonus(unit, 32);
    if (unit.tipo == 32) capacity += researchBonus(unit, 109);
    return capacity;
}

int cMoveGrid::speedLevel(const tObject& unit) const {
    const tTypeInfo& type = typeInfoOrEmpty(unit.tipo);
    int z = type.speedLevel;
    // Strictly more than half, in whole numbers: with a capacity of 25 the limit is 12, so 13
    // slows the unit. Capacity research raises this limit too.
    const bool overHalf = unit.get<uint16_t>(OFS_CARRIED_WEIGHT) > loadCapacity(unit) / 2;
    switch (unit.tipo) {
    case 1: case 31: if (unit.get<uint16_t>(OFS_CARRIED_COUNT) != 0) z -= 1; break;
    case 2:
        if (unit.get<uint8_t>(OFS_ABILITY_ON) != 0) z = std::min(z + type.u8At(617), 15);
        break;
    case 4: case 6: case 7: z += researchBonus(unit, 59); break;
    case 8: z += (overHalf ? -1 : 0) + researchBonus(unit, 64); break;
    case 9: z += researchBonus(unit, 64); break;
    case 28: case 30: z += researchBonus(unit, 138); break;
    case 32: z += (overHalf ? -1 : 0) + researchBonus(unit, 139); break;
    case 33: z += researchBonus(unit, 139); break;
    case 34: case 35: z += researchBonus(unit, 140); break;
    default: break;
    }
    // Speed levels index a row of sixteen records.
    return z < 0 ? 0 : (z > kSpeedLevels - 1 ? kSpeedLevels - 1 : z);
}

// --- saved form ---

bool cMoveGrid::findMoveTableIndex(uint32_t entry, int speedClass, int& entryHeading, int& exitHeading) const {
    if (!(entry & kMoveEntrySet)) return false;
    const int slot = int(entry & 0xFF);
    if ((slot >> 6) != (speedClass & 3) || !tables_.hasTable(slot)) return false;
    entryHeading = (slot >> 3) & 7;
    exitHeading = slot & 7;
    return true;
}

// The speed level is worked out afresh from the unit's present load and research, so those must be
// set before this call. The unit id isn't checked here.
void cMoveGrid::setMoveTable(uint16_t unit, int entryHeading, int exitHeading) {
    tObject& o = objectPool[unit];
    const int slot = moveSlot(typeInfoOrEmpty(o.tipo).speedClass, entryHeading, exitHeading);
    o.set<uint32_t>(OFS_MOVE_ENTRY, kMoveEntrySet | uint32_t(speedLevel(o) << 8) | uint32_t(slot));
}

void cMoveGrid::restoreUnitSpeed(uint16_t unit, int entryHeading, int exitHeading) {
    setMoveTable(unit, entryHeading, exitHeading);
}
