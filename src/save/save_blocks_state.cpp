// The battle-state blocks' functions: each hands the body to its owner.
#include "save/save_blocks_state.h"

#include <memory>

#include "battle/screen/remembered_buildings.h"
#include "battle/input/unit_groups.h"
#include "world/economy/economy.h"
#include "world/economy/maintenance.h"
#include "world/works/market.h"
#include "world/economy/power_grid.h"
#include "world/economy/research_tree.h"
#include "world/intel/intelligence.h"
#include "world/map/locations.h"
#include "world/movement/move_grid.h"
#include "world/movement/route_table.h"
#include "world/rules/trigger_data.h"
#include "world/sight/lista.h"
#include "world/sight/sight_spy.h"

namespace {

// A missing object gives false, which makes writeBody log the block and give up the whole save.
// The owner writes directly into the shared body, so bytes may remain there after a failure; the
// caller drops that body.
template <class T>
bool saveOwner(const T* owner, cSaveBody& out) {
    return owner && owner->saveBlock(out);
}
// The cursor's own state is not tested here, because checkBlocks tests in.ok() after each check. A
// missing object refuses the save, also when checkOtherBattleSave looks at a save of another
// battle.
template <class T>
bool checkOwner(const T* owner, tSaveCursor& in) {
    return owner && owner->checkBlock(in);
}
// loadBody goes by this result alone, so an owner has to report its own failure. The check pass
// meets the same null pointer first, so a missing object stops the load before any block has
// changed the battle.
template <class T>
bool loadOwner(T* owner, tSaveCursor& in) {
    return owner && owner->loadBlock(in);
}

// What this machine's player remembers and keeps (ghosts of buildings, unit
// groups) exists only where a player looks at the battle: a battle without
// them (a headless run) writes their empty state and reads past the block.
template <class T>
bool saveLocalOwner(const T* owner, cSaveBody& out) {
    std::unique_ptr<T> empty;
    if (!owner) owner = (empty = std::make_unique<T>()).get();
    return owner->saveBlock(out);
}
template <class T>
bool checkLocalOwner(const T* owner, tSaveCursor& in) {
    // An object in its starting state does the check, so a save made with a player at the screen
    // can be checked in a headless run.
    std::unique_ptr<T> empty;
    if (!owner) owner = (empty = std::make_unique<T>()).get();
    return owner->checkBlock(in);
}
template <class T>
bool loadLocalOwner(T* owner, tSaveCursor& in) {
    // Takes in the block and is thrown away on return, while the cursor ends up behind the block,
    // ready for the next row.
    std::unique_ptr<T> scratch;
    if (!owner) owner = (scratch = std::make_unique<T>()).get();
    return owner->loadBlock(in);
}

}  // namespace

// The global pointer is read at each call, so the block acts on whichever market the battle has at
// that moment.
bool saveMarketBlock(cSaveBody& out) { return saveOwner(market, out); }
// With no market the check fails without reading a byte or giving a reason, so checkBlocks
// reports: block 3 (market) is refused, a field before its byte 0 lies outside its range.
bool checkMarketBlock(tSaveCursor& in) { return checkOwner(market, in); }
bool loadMarketBlock(tSaveCursor& in) { return loadOwner(market, in); }
// The three functions must agree on the block's length, since the body is read in sequence and the
// next block starts where this one's cursor stopped.
const tSaveBlockEntry kMarketSaveBlock = {3, "market", saveMarketBlock, checkMarketBlock, loadMarketBlock};

bool saveIntelligenceBlock(cSaveBody& out) { return saveOwner(intelligence, out); }
bool checkIntelligenceBlock(tSaveCursor& in) { return checkOwner(intelligence, in); }
bool loadIntelligenceBlock(tSaveCursor& in) { return loadOwner(intelligence, in); }
const tSaveBlockEntry kIntelligenceSaveBlock = {4, "intelligence", saveIntelligenceBlock, checkIntelligenceBlock, loadIntelligenceBlock};

bool saveResearchBlock(cSaveBody& out) { return saveOwner(researchTree, out); }
bool checkResearchBlock(tSaveCursor& in) { return checkOwner(researchTree, in); }
bool loadResearchBlock(tSaveCursor& in) { return loadOwner(researchTree, in); }
const tSaveBlockEntry kResearchSaveBlock = {5, "research", saveResearchBlock, checkResearchBlock, loadResearchBlock};

// Uses the local variant, unlike the blocks around it: no ghost buildings object is a normal state
// here and must not make the save fail.
bool saveGhostBuildingsBlock(cSaveBody& out) { return saveLocalOwner(ghostBuildings, out); }
bool checkGhostBuildingsBlock(tSaveCursor& in) { return checkLocalOwner(ghostBuildings, in); }
bool loadGhostBuildingsBlock(tSaveCursor& in) { return loadLocalOwner(ghostBuildings, in); }
const tSaveBlockEntry kGhostBuildingsSaveBlock = {6, "ghost buildings", saveGhostBuildingsBlock, checkGhostBuildingsBlock, loadGhostBuildingsBlock};

bool saveUnitGroupsBlock(cSaveBody& out) { return saveLocalOwner(unitGroups, out); }
bool checkUnitGroupsBlock(tSaveCursor& in) { return checkLocalOwner(unitGroups, in); }
// Without a unit groups object the saved groups are read into a temporary and dropped, and the
// load still succeeds.
bool loadUnitGroupsBlock(tSaveCursor& in) { return loadLocalOwner(unitGroups, in); }
const tSaveBlockEntry kUnitGroupsSaveBlock = {7, "unit groups", saveUnitGroupsBlock, checkUnitGroupsBlock, loadUnitGroupsBlock};

// Back to the strict variant: a battle without a power grid cannot be saved.
bool savePowerGridBlock(cSaveBody& out) { return saveOwner(powerGrid, out); }
bool checkPowerGridBlock(tSaveCursor& in) { return checkOwner(powerGrid, in); }
bool loadPowerGridBlock(tSaveCursor& in) { return loadOwner(powerGrid, in); }
const tSaveBlockEntry kPowerGridSaveBlock = {9, "power grid", savePowerGridBlock, checkPowerGridBlock, loadPowerGridBlock};

bool saveEconomyBlock(cSaveBody& out) { return saveOwner(economy, out); }
bool checkEconomyBlock(tSaveCursor& in) { return checkOwner(economy, in); }
bool loadEconomyBlock(tSaveCursor& in) { return loadOwner(economy, in); }
const tSaveBlockEntry kEconomySaveBlock = {10, "economy", saveEconomyBlock, checkEconomyBlock, loadEconomyBlock};

bool saveMaintenanceBlock(cSaveBody& out) { return saveOwner(maintenance, out); }
bool checkMaintenanceBlock(tSaveCursor& in) { return checkOwner(maintenance, in); }
bool loadMaintenanceBlock(tSaveCursor& in) { return loadOwner(maintenance, in); }
const tSaveBlockEntry kMaintenanceSaveBlock = {12, "maintenance", saveMaintenanceBlock, checkMaintenanceBlock, loadMaintenanceBlock};

bool saveSightSpyBlock(cSaveBody& out) { return saveOwner(sightSpy, out); }
bool checkSightSpyBlock(tSaveCursor& in) { return checkOwner(sightSpy, in); }
bool loadSightSpyBlock(tSaveCursor& in) { return loadOwner(sightSpy, in); }
const tSaveBlockEntry kSightSpySaveBlock = {13, "sight spy", saveSightSpyBlock, checkSightSpyBlock, loadSightSpyBlock};

// routeTable is an object and not a pointer, so its address is passed. The null test in the
// helpers therefore always succeeds for this block, and the result is the route table's own.
bool saveRouteBlock(cSaveBody& out) { return saveOwner(&routeTable, out); }
bool checkRouteBlock(tSaveCursor& in) { return checkOwner(&routeTable, in); }
bool loadRouteBlock(tSaveCursor& in) { return loadOwner(&routeTable, in); }
const tSaveBlockEntry kRouteSaveBlock = {14, "routes", saveRouteBlock, checkRouteBlock, loadRouteBlock};

bool saveGuardSightBlock(cSaveBody& out) { return saveOwner(lista, out); }
bool checkGuardSightBlock(tSaveCursor& in) { return checkOwner(lista, in); }
bool loadGuardSightBlock(tSaveCursor& in) { return loadOwner(lista, in); }
// The numbers in this file have gaps, here from 14 to 20, because the rows between belong to other
// files; saveBlockTable brings them together in block order.
const tSaveBlockEntry kGuardSightSaveBlock = {20, "guard and sight", saveGuardSightBlock, checkGuardSightBlock, loadGuardSightBlock};

bool saveMovementBlock(cSaveBody& out) { return saveOwner(moveGrid, out); }
bool checkMovementBlock(tSaveCursor& in) { return checkOwner(moveGrid, in); }
bool loadMovementBlock(tSaveCursor& in) { return loadOwner(moveGrid, in); }
const tSaveBlockEntry kMovementSaveBlock = {21, "movement", saveMovementBlock, checkMovementBlock, loadMovementBlock};

bool saveTriggerBlock(cSaveBody& out) { return saveOwner(triggers, out); }
bool checkTriggerBlock(tSaveCursor& in) { return checkOwner(triggers, in); }
// Runs in the load pass, after the checks of all blocks have succeeded. A false here leaves the
// earlier blocks already loaded, so loadState marks the battle as broken.
bool loadTriggerBlock(tSaveCursor& in) { return loadOwner(triggers, in); }
const tSaveBlockEntry kTriggerSaveBlock = {24, "triggers", saveTriggerBlock, checkTriggerBlock, loadTriggerBlock};

bool saveLocationBlock(cSaveBody& out) { return saveOwner(locations, out); }
bool checkLocationBlock(tSaveCursor& in) { return checkOwner(locations, in); }
bool loadLocationBlock(tSaveCursor& in) { return loadOwner(locations, in); }
// A new block needs the same set: three functions, a row with its number, the extern declaration
// in the header and a place in the block table, whose length is kSaveBlockCount.
const tSaveBlockEntry kLocationSaveBlock = {25, "locations", saveLocationBlock, checkLocationBlock, loadLocationBlock};
