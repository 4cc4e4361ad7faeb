// The movement layer of the battle world: movement tables and speeds, the
// blocked-direction masks and danger costs of both layers, the path goals of
// every unit, the movement state machine, and the one search workspace that
// every path search of the battle shares.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/save_body.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/map/directions.h"
#include "world/movement/move_tables.h"

struct tObject;

// Diagonals first.
constexpr int kExpansionOrder[8] = {1, 3, 5, 7, 0, 2, 4, 6};

constexpr int kSectorsAcross = 32;
constexpr int kGoalNodes = 8192;
constexpr int kQueueNodes = 4096;
constexpr int kBuckets = 256;
constexpr uint16_t kUnreached = 0xFFFF;
// Costs stop here rather than wrap into "unreached".
constexpr uint16_t kCostCeiling = 0xFFFE;
constexpr int32_t kExpansionBudget = 2048;
constexpr int saturateCost(int cost) { return cost > kCostCeiling ? kCostCeiling : cost; }
constexpr int kMaxRing = 255;
constexpr uint8_t kDangerFloor = 1;
constexpr uint8_t kDangerCap = 250;

// moveState
enum : uint8_t {
    MOVE_IDLE = 0,
    MOVE_TURN = 1,
    MOVE_WAIT_CELL = 2,
    MOVE_LEAVE = 3,
    MOVE_CROSS = 4,
    MOVE_ARRIVE = 5,
    MOVE_ARRIVE_STOP = 6,
};

// Results of cMoveGrid::step.
enum : int {
    STEP_HALTED = 0,
    STEP_ORDER_WAITS = 1,
    STEP_NO_HEADING = 2,
    STEP_ON_WAY = 3,
    STEP_ENTERED = 4,
    STEP_POSTPONED = 5,
};

enum : int32_t {
    SEARCH_DROPOFF_A = 0,
    SEARCH_DROPOFF_B = 1,
    SEARCH_PATH = 2,
    SEARCH_SECTORS = 3,
    SEARCH_PATH_FROM = 4,
    SEARCH_SECTORS_FROM = 5,
    SEARCH_PATH_CHECKED = 6,
};

struct tPathQuery {
    int32_t object = 0;  // 0: none, then start x/y and the ground layer are used
    int32_t mode = SEARCH_PATH;
    int32_t targetX = 0;
    int32_t targetY = 0;
    int32_t limit = 0;   // < 0: step cost 1 everywhere; |limit| > 0 bounds the search
    int32_t startX = 0;
    int32_t startY = 0;
};

struct tCellNode {
    uint8_t x;
    uint8_t y;
    uint16_t next;
};

// A queued cell by its grid index: a push is one 16-bit store rather than two
// byte stores, and a pop reads the index the grids use without rebuilding it.
struct tQueueNode {
    uint16_t cell;
    uint16_t next;
};

struct tSearchEntry {
    uint16_t cost;
    uint16_t firstDir;
};

// What the movement grid asks of the services above and beside it: the guard
// and sight lists, the sector survey, the order code and the world rules that
// other modules own. Start-up installs the real services; tests install fakes.
struct tMoveGridHooks {
    // Guard lists: the unit leaves one cell and enters the next.
    void (*onCellLeave)(uint16_t unit, int x, int y) = nullptr;
    void (*onCellEnter)(uint16_t unit, int x, int y) = nullptr;
    // Both for one step, where the lists are read once for the two cells;
    // without it the two above are called.
    void (*onCellCross)(uint16_t unit, int fromX, int fromY, int toX, int toY) = nullptr;
    // Shared sight: how many grants the owner's sight has (0: none kept).
    int (*visionShareCount)(int owner) = nullptr;
    // The trailing and leading edge shapes of a unit's sight moving one cell.
    void (*removeSight)(int x, int y, int radius, int heading, int owner) = nullptr;
    void (*addSight)(int x, int y, int radius, int heading, int owner) = nullptr;
    // The full-disc sight shape of a radius: the number of cells, their offsets.
    int (*discShape)(int radius, const tCellOffset** cells) = nullptr;
    // A target in reach around the unit's cell, 0 none.
    uint16_t (*searchTargetAround)(uint16_t unit, int range, int minRange) = nullptr;
    bool (*inRangeRing)(uint16_t target, int x, int y, int range, int minRange) = nullptr;
    // The unit's weapon range with hero record and research bonuses.
    int (*weaponRange)(uint16_t unit) = nullptr;
    // A queued order that may start now waits for the unit.
    bool (*orderWaits)(uint16_t unit) = nullptr;
    // The order's step: 2 when it still moves the unit.
    int (*stepOrder)(uint16_t unit) = nullptr;
    // The sector survey of the unit's owner.
    void (*updateSector)(int sectorX, int sectorY, int owner) = nullptr;
    // Research of a player and the effect value of a research.
    bool (*isResearchCompleted)(int research, int player) = nullptr;
    int32_t (*researchEffect)(int research) = nullptr;
    // Living objects of a type a player owns (STAT_TOTAL).
    int (*totalOfType)(int type, int player) = nullptr;
    // The first threat value of the player's record of a sector.
    int (*sectorThreat)(int player, int sectorX, int sectorY) = nullptr;
    // Moves a cell to a nearby free ground cell.
    void (*findFreeGroundCell)(int* x, int* y) = nullptr;
    // The path weight of a drop-off building type.
    uint32_t (*dropOffWeight)(int type) = nullptr;
};
extern tMoveGridHooks moveGridHooks;

class cMoveGrid {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    cMoveGrid();

    // --- life cycle ---
    // Reads "[MOVE]"; false (reason in `error`) leaves the tables loaded before.
    bool load(const std::string& dataFile, std::string& error);
    // Takes tables already parsed (tests, the data kit).
    void setTables(tMoveTables tables) { tables_ = std::move(tables); }
    const tMoveTables& tables() const { return tables_; }
    void release() { tables_ = tMoveTables{}; }
    // After the map is read: the interior's masks from the cell grid.
    void rebuildBlockMasks(int width, int height);
    int mapWidth() const { return width_; }
    int mapHeight() const { return height_; }

    // --- masks and costs ---
    void blockCell(int x, int y, int layer);
    void unblockCell(int x, int y, int layer);
    void blockFootprint(uint16_t id);
    void unblockFootprint(uint16_t id);
    void raiseCost(int x, int y, int radius, int layer, int amount);
    void lowerCost(int x, int y, int radius, int layer, int amount);
    uint8_t mask(int layer, int x, int y) const { return blockMask[layer & 1][cCellGrid::index(x, y)]; }
    uint8_t danger(int layer, int x, int y) const { return dangerCost[layer & 1][cCellGrid::index(x, y)]; }

    // --- path goals ---
    void pushGoal(uint16_t id, int x, int y);
    void popGoal(uint16_t id, int& x, int& y);
    void currentGoal(uint16_t id, int& x, int& y) const;
    void clearGoals(uint16_t id);
    int goalsInUse() const { return goalCount; }

    // --- movement ---
    int step(uint16_t unit);
    int chooseHeading(uint16_t unit);
    void detachUnit(uint16_t unit);
    void stopUnit(uint16_t unit);
    void claimNextCell(uint16_t unit, int heading);
    void enterCell(uint16_t unit);
    int loadCapacity(const tObject& unit) const;
    int speedLevel(const tObject& unit) const;

    // --- saved games: a unit's move table as its two headings ---
    bool findMoveTableIndex(uint32_t entry, int speedClass, int& entryHeading, int& exitHeading) const;
    void setMoveTable(uint16_t unit, int entryHeading, int exitHeading);
    void restoreUnitSpeed(uint16_t unit, int entryHeading, int exitHeading);

    // --- searches ---
    uint16_t search(tPathQuery query);
    int seek(uint16_t unit, int goalX, int goalY);
    int probeLine(uint16_t unit, int goalX, int goalY);
    int traceFirstStep(int goalX, int goalY, uint16_t unit);
    void adjustGoal(uint16_t unit, int& x, int& y, bool acceptSpecial);
    void adjustGoalGround(int& x, int& y, int startX, int startY, bool acceptSpecial);
    void nearestReachedCell(int& x, int& y, int unitX, int unitY);
    int findSafeCell(uint16_t unit, int& x, int& y);
    void randomReachedCell(int& sectorX, int& sectorY);
    int isSectorOpen(int sectorX, int sectorY) const;
    // The per-step update: the budget's carried-over debt shrinks by 2048.
    void payExpansionDebt();
    // One expansion more. A crowded battle outgrows the 2048 a step it pays
    // for, so the count can pass the largest 32-bit value: it wraps as a
    // 32-bit word, as the saved field holds it, and the budget reads it
    // signed, so a wrapped debt reads as none and the next payment clears it.
    void countExpansion() { expansions = int32_t(uint32_t(expansions) + 1u); }
    // Every search starts here: all cells unreached but the start, queue empty.
    // It clears the parts of searchGrid the searches wrote since the last
    // reset, so only the searches write searchGrid.
    void resetQueue(int startX, int startY);

    uint16_t cost(int x, int y) const { return searchGrid[cCellGrid::index(x, y)].cost; }
    uint16_t firstDir(int x, int y) const { return searchGrid[cCellGrid::index(x, y)].firstDir; }
    bool sectorFlag(int sx, int sy) const { return sectorReached[(sx & 31) * kSectorsAcross + (sy & 31)] != 0; }
    // Set when a search ended because no queue node was free.
    bool queueRanOut() const { return queueRanOut_; }
    // When set, the seek appends each cell it pops (tests compare the order).
    std::vector<uint16_t>* seekPops = nullptr;

    // Fields of the saved form, in order.
    uint8_t sectorReached[kSectorsAcross * kSectorsAcross];
    uint8_t blockMask[2][kGridCells];
    uint8_t dangerCost[2][kGridCells];
    tSearchEntry searchGrid[kGridCells];
    tCellNode goalNodes[kGoalNodes];
    uint16_t goalHead[4096];
    tQueueNode queueNodes[kQueueNodes];
    uint16_t bucketHead[kBuckets];
    uint16_t goalFree = 1;
    // Nodes given back by pops; nodes never handed out since the last reset
    // are counted by queueUnused_ instead of being linked in advance.
    uint16_t queueFree = 0;
    int32_t curCost = 0;
    int32_t goalCount = 0;
    int32_t queueCount = 0;
    int32_t curBucket = 0;
    int32_t expansions = 0;

private:
    // Workspace.
    // Links a node at the head of its cost's bucket. With no free node left
    // the push fails and the caller ends its search with what it has, so a
    // crowded search gives the same answer on every machine.
    bool push(int x, int y, int cost) { return pushSeed(x, y, (curBucket + cost - curCost) & (kBuckets - 1)); }
    bool pushSeed(int x, int y, int bucket) {
        uint16_t node = queueFree;
        if (node != 0) {
            queueFree = queueNodes[node].next;
        } else if (queueUnused_ < kQueueNodes) {
            node = queueUnused_++;
        } else {
            queueRanOut_ = true;
            return false;
        }
        bucket &= kBuckets - 1;
        queueNodes[node] = {uint16_t(cCellGrid::index(x, y)), bucketHead[bucket]};
        bucketHead[bucket] = node;
        ++queueCount;
        return true;
    }
    // The last node pushed into the lowest non-empty bucket from curBucket on;
    // curCost becomes its cell's cost now (it may have fallen since the push).
    void pop(int& x, int& y) {
        while (bucketHead[curBucket] == 0) curBucket = (curBucket + 1) & (kBuckets - 1);
        const uint16_t node = bucketHead[curBucket];
        bucketHead[curBucket] = queueNodes[node].next;
        queueNodes[node].next = queueFree;
        queueFree = node;
        --queueCount;
        const int cell = queueNodes[node].cell;
        x = cell >> 8;
        y = cell & 0xFF;
        curCost = searchGrid[cell].cost;
    }
    // The searches mark each entry they write, so a reset clears only the
    // bands of rows in the groups of columns written since the last one.
    // Two bit sets rather than four bounds: a write is two shifts and two
    // ors, and a reset clears a little more than the cells written.
    static uint64_t columnGroupBit(int index) { return uint64_t(1) << ((index >> 10) & 63); }
    static uint32_t rowBandBit(int index) { return 1u << ((index >> 5) & 7); }
    void noteWritten(int index) {
        writtenColumns_ |= columnGroupBit(index);
        writtenRows_ |= rowBandBit(index);
    }
    tSearchEntry& written(int index) {
        noteWritten(index);
        return searchGrid[index];
    }
    bool cellFree(int layer, int x, int y) const {
        const uint32_t w = cellGrid->word(x, y);
        if (layer == LAYER_AIR) return (w & CELL_RESERV_AER) == 0;
        return (w & CELL_RESERV_TER) == 0 && cellGrid->terrainClass(x, y) == 0;
    }
    bool moveBlocked(int layer, int x, int y, int d) const {
        return (blockMask[layer][cCellGrid::index(x, y)] >> d) & 1;
    }
    int stepCost(int layer, int x, int y, bool countDanger) const {
        return countDanger ? dangerCost[layer][cCellGrid::index(x, y)] : 1;
    }
    // `accept(x, y)` is called directly, not through a pointer.
    template <class Accept>
    bool ringWalk(int& x, int& y, Accept accept, int keyX, int keyY) const;
    // The queue's expansion, shared by search() and findSafeCell() (the seek
    // keeps its own, which carries first directions and a heading penalty).
    // What the two answer besides a stop value (>= 0) that a visitor gave.
    enum : int { EXPAND_ON = -1, EXPAND_QUEUE_FULL = -2 };
    template <class Seen, class Queued>
    int seedNeighbours(int layer, int startX, int startY, bool danger, Seen seen, Queued queued);
    template <class Improved, class Queued>
    int expandNext(int layer, bool danger, Improved improved, Queued queued);
    // Pieces of search().
    int searchEntry(tPathQuery& q, int& result);
    int searchSeed(const tPathQuery& q, int layer, int startX, int startY, bool danger, int& result);
    int searchExpand(const tPathQuery& q, int layer, bool danger, int result);
    template <bool kDanger>
    class SeekRun;
    bool evaluateDropOff(const tPathQuery& q, int x, int y, uint32_t pathCost, int& result);
    int traceChecked(const tPathQuery& q);
    void markSector(int x, int y) { sectorReached[((x & 255) >> 3) * kSectorsAcross + ((y & 255) >> 3)] = 1; }
    void changeCost(int x, int y, int radius, int layer, int delta);
    void setFootprint(uint16_t id, bool block);

    tMoveTables tables_;
    int width_ = kGridSize;
    int height_ = kGridSize;
    uint32_t bestScore_ = 0;
    bool queueRanOut_ = false;
    uint16_t queueUnused_ = 1;        // the lowest node never handed out
    // searchGrid holds 0xFF outside the groups of four columns (bit x / 4)
    // and the bands of 32 rows (bit y / 32) marked here.
    uint64_t writtenColumns_ = ~uint64_t(0);
    uint32_t writtenRows_ = 0xFF;
};

// Puts the start's open neighbours on the queue at their step costs, in
// expansion order. `seen(x, y, step)` looks at every neighbour first, open or
// not; a value >= 0 from it stops the seeding with that value. `queued(x, y)`
// follows each neighbour queued.
template <class Seen, class Queued>
int cMoveGrid::seedNeighbours(int layer, int startX, int startY, bool danger, Seen seen, Queued queued) {
    for (int d : kExpansionOrder) {
        const int nx = startX + kDirX[d], ny = startY + kDirY[d];
        const int step = stepCost(layer, nx, ny, danger);
        if (const int stop = seen(nx, ny, step); stop >= 0) return stop;
        if (!cellFree(layer, nx, ny)) continue;
        written(cCellGrid::index(nx, ny)).cost = uint16_t(step);
        if (!pushSeed(nx, ny, step)) return EXPAND_QUEUE_FULL;
        queued(nx, ny);
    }
    return EXPAND_ON;
}

// Pops the cheapest cell and gives each neighbour it improves the lower cost,
// in expansion order. `improved(x, y, cost, blocked)` sees each such neighbour
// first (a blocked way still lowers the cost but queues nothing); a value >= 0
// from it stops the expansion with that value. Then the neighbour is queued,
// `queued(x, y)` follows, and it takes its cost; a full queue stops the
// expansion before that cost is written. The caller counts the expansion.
template <class Improved, class Queued>
int cMoveGrid::expandNext(int layer, bool danger, Improved improved, Queued queued) {
    int x = 0, y = 0;
    pop(x, y);
    for (int d : kExpansionOrder) {
        const int nx = x + kDirX[d], ny = y + kDirY[d];
        const int fresh = saturateCost(curCost + stepCost(layer, nx, ny, danger));
        const int n = cCellGrid::index(nx, ny);
        tSearchEntry& e = searchGrid[n];
        if (e.cost <= fresh) continue;
        noteWritten(n);
        const bool blocked = moveBlocked(layer, x, y, d);
        if (const int stop = improved(nx, ny, fresh, blocked); stop >= 0) return stop;
        if (!blocked) {
            if (!push(nx, ny, fresh)) return EXPAND_QUEUE_FULL;
            queued(nx, ny);
        }
        e.cost = uint16_t(fresh);
    }
    return EXPAND_ON;
}

// Allocated by battle set-up; null outside a battle.
extern cMoveGrid* moveGrid;

// The object's layer (LAYER_GROUND or LAYER_AIR) from its type.
// Inline: every step of a moving unit asks it, some steps more than once.
inline int objectLayer(const tObject& object) {
    const tTypeInfo* type = typeInfo(object.tipo);
    return type && type->ground == 0 ? LAYER_AIR : LAYER_GROUND;
}
