// A small battle for the movement grid's tests and benchmarks: a cell grid
// with a closed border, a movement grid with the generated tables, a few
// unit and building types, and recording stand-ins for the services the
// movement grid calls (guard lists, sight, sector survey, orders, research).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "world/map/cell_grid.h"
#include "world/movement/move_grid.h"

struct tTypeInfo;

// Type ids of the sandbox.
constexpr uint16_t SANDBOX_GROUND = 3;   // speed class 0, level 4
constexpr uint16_t SANDBOX_AIR = 5;      // speed class 1, level 4
constexpr uint16_t SANDBOX_TRANSPORT = 8;
constexpr uint16_t SANDBOX_REFINERY = 12;
constexpr uint16_t SANDBOX_SILO = 15;
constexpr uint16_t SANDBOX_TREE = 224;

class MoveSandbox {
public:
    explicit MoveSandbox(int width = 64, int height = 64);
    ~MoveSandbox();
    MoveSandbox(const MoveSandbox&) = delete;
    MoveSandbox& operator=(const MoveSandbox&) = delete;

    cMoveGrid& grid() { return *grid_; }
    cCellGrid& cells() { return *cells_; }
    tTypeInfo& type(uint16_t id);

    // Terrain class 1 (ground blocked) and the masks around it.
    void wall(int x, int y);
    // A standing object: record, occupant field, reservation, blocked footprint.
    uint16_t place(uint16_t id, uint16_t type, int x, int y, uint8_t owner = 0);
    // Sends a standing unit toward a cell as the order code would.
    void order(uint16_t id, int x, int y);
    // Runs steps until the unit halts or a step limit; returns the last result.
    int runUntilHalt(uint16_t id, int maxSteps);

    // What the stand-ins answer and record.
    int stepOrderAnswer = 2;
    bool orderWaitsAnswer = false;
    int visionShares = 1;
    std::vector<int> completedResearch;
    int32_t researchEffect = 1;
    std::vector<std::string> calls;
    bool record = true;

private:
    std::unique_ptr<cCellGrid> cells_;
    std::unique_ptr<cMoveGrid> grid_;
    std::vector<tTypeInfo> types_;
    cRandom random_;
    cCellGrid* savedCells_;
    cMoveGrid* savedGrid_;
    tTypeInfo* savedTypes_;
    cRandom* savedRandom_;
    tMoveGridHooks savedHooks_;
};

// The sandbox whose stand-ins are installed (null when none).
MoveSandbox* activeMoveSandbox();
