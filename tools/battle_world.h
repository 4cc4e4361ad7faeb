// A battle world for headless map loads (tests, fuzz targets): the services a
// map body fills, installed as the globals, and stand-ins for the creation
// hooks whose services are not part of such a world.
#pragma once
#include <memory>

#include "base/random.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "world/map/battle_map.h"
#include "world/map/cell_grid.h"
#include "world/map/locations.h"
#include "world/life/object_creation.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "world/sight/lista.h"

// The battle's wind (moderate), no base records, no computer players to tell: what a world
// without those services answers; sites take their look as in a battle.
// Returns the hooks they replace.
tCreationHooks installCreationStandIns();

class BattleWorld {
public:
    // Installs the world's services as the globals and clears the pool.
    BattleWorld();
    // Puts the globals back to none and restores the creation hooks.
    ~BattleWorld();
    BattleWorld(const BattleWorld&) = delete;
    BattleWorld& operator=(const BattleWorld&) = delete;

    // Empties the grid, the lists and the pool for the next load.
    void clear();

    std::unique_ptr<cCellGrid> grid = std::make_unique<cCellGrid>();
    cObjectLists lists;
    cPlayerTable table;
    cLista sight;
    cTriggers trig;
    cLocations locs;
    cBattleMap map;
    cRandom random;
    cOrderQueue orders;

private:
    tCreationHooks savedHooks_;
};
