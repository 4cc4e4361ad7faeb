// The saved-game blocks of the battle state's rules and bookkeeping, one
// triple of functions each acting on the running battle's objects, and the
// block table's row for each. A block whose object the battle lacks cannot be
// saved, checked or loaded (false).
#pragma once
#include "save/save_block.h"

bool saveMarketBlock(cSaveBody& out);
bool checkMarketBlock(tSaveCursor& in);
bool loadMarketBlock(tSaveCursor& in);
extern const tSaveBlockEntry kMarketSaveBlock;  // block 3

bool saveIntelligenceBlock(cSaveBody& out);
bool checkIntelligenceBlock(tSaveCursor& in);
bool loadIntelligenceBlock(tSaveCursor& in);
extern const tSaveBlockEntry kIntelligenceSaveBlock;  // block 4

bool saveResearchBlock(cSaveBody& out);
bool checkResearchBlock(tSaveCursor& in);
bool loadResearchBlock(tSaveCursor& in);
extern const tSaveBlockEntry kResearchSaveBlock;  // block 5

bool saveGhostBuildingsBlock(cSaveBody& out);
bool checkGhostBuildingsBlock(tSaveCursor& in);
bool loadGhostBuildingsBlock(tSaveCursor& in);
extern const tSaveBlockEntry kGhostBuildingsSaveBlock;  // block 6

bool saveUnitGroupsBlock(cSaveBody& out);
bool checkUnitGroupsBlock(tSaveCursor& in);
bool loadUnitGroupsBlock(tSaveCursor& in);
extern const tSaveBlockEntry kUnitGroupsSaveBlock;  // block 7

bool savePowerGridBlock(cSaveBody& out);
bool checkPowerGridBlock(tSaveCursor& in);
bool loadPowerGridBlock(tSaveCursor& in);
extern const tSaveBlockEntry kPowerGridSaveBlock;  // block 9

bool saveEconomyBlock(cSaveBody& out);
bool checkEconomyBlock(tSaveCursor& in);
bool loadEconomyBlock(tSaveCursor& in);
extern const tSaveBlockEntry kEconomySaveBlock;  // block 10

bool saveMaintenanceBlock(cSaveBody& out);
bool checkMaintenanceBlock(tSaveCursor& in);
bool loadMaintenanceBlock(tSaveCursor& in);
extern const tSaveBlockEntry kMaintenanceSaveBlock;  // block 12

bool saveSightSpyBlock(cSaveBody& out);
bool checkSightSpyBlock(tSaveCursor& in);
bool loadSightSpyBlock(tSaveCursor& in);
extern const tSaveBlockEntry kSightSpySaveBlock;  // block 13

bool saveRouteBlock(cSaveBody& out);
bool checkRouteBlock(tSaveCursor& in);
bool loadRouteBlock(tSaveCursor& in);
extern const tSaveBlockEntry kRouteSaveBlock;  // block 14

bool saveGuardSightBlock(cSaveBody& out);
bool checkGuardSightBlock(tSaveCursor& in);
bool loadGuardSightBlock(tSaveCursor& in);
extern const tSaveBlockEntry kGuardSightSaveBlock;  // block 20

bool saveMovementBlock(cSaveBody& out);
bool checkMovementBlock(tSaveCursor& in);
bool loadMovementBlock(tSaveCursor& in);
extern const tSaveBlockEntry kMovementSaveBlock;  // block 21

bool saveTriggerBlock(cSaveBody& out);
bool checkTriggerBlock(tSaveCursor& in);
bool loadTriggerBlock(tSaveCursor& in);
extern const tSaveBlockEntry kTriggerSaveBlock;  // block 24

bool saveLocationBlock(cSaveBody& out);
bool checkLocationBlock(tSaveCursor& in);
bool loadLocationBlock(tSaveCursor& in);
extern const tSaveBlockEntry kLocationSaveBlock;  // block 25
