// Entry points of the per-object behaviours that the object passes call, one
// list for the passes: owner change and the map, building work, upkeep and
// production, routes and harassing, construction, abilities, mines and
// freeze fields, gathering, transports, strike states and critters. Each is
// built in the room of its concern.
#pragma once
#include <cstdint>

// --- leaving and entering the map, death effects ---
void spawnDeathEffect(uint16_t id);
// Sets the passengers of a transport down around it; those without a cell die.
void ejectPassengers(uint16_t transport);
// Sets the held unit of a slot free at the building's exit cell and closes up
// the list (the count drops by one).
void releaseHeldUnit(uint16_t building, int slot);
// Carried units take the transport's cell.
void moveCarried(uint16_t transport);

// --- per-turn work of every object ---
void freezeCountdown(uint16_t id);
void powerNeed(uint16_t id);
void damageEffects(uint16_t id);
void checkRoute(uint16_t id);
void metamorphosisCountdown(uint16_t id);
void critterTurn(uint16_t id);
void critterSpawnTurn();

// --- per-turn state steps (non-zero: work was done) ---
int productionStep(uint16_t id);
int refiningStep(uint16_t id);
void constructionStep(uint16_t id);
void repairStep(uint16_t id);
void selfBuildStep(uint16_t id);
void demolitionStep(uint16_t id);
void takeDownStep(uint16_t id);
void gatherStep(uint16_t id);
void processingStep(uint16_t id);
void dropOffStep(uint16_t id);
void energyStep(uint16_t id);
void countdownStep(uint16_t id);
void installMineStep(uint16_t id);
void researchStep(uint16_t id);
void intelligenceStep(uint16_t id);
void recycleStep(uint16_t id);
void stealStep(uint16_t id);
void harassTurn(uint16_t id);
void flagStep(uint16_t id);
void boxStep(uint16_t id);
void installFreezeTurn(uint16_t id);
// A burning tree takes the dead tree's look.
void deadTreeLook(uint16_t id);

// --- per-step state actions ---
void critterStep(uint16_t id);
void aboBirthStep(uint16_t id);
void morphAbominableStep(uint16_t id);
void loadStep(uint16_t id);
void unloadStep(uint16_t id);
void loadRbStep(uint16_t id);
void unloadRbStep(uint16_t id);
void morphStep(uint16_t id);
void arriveBuildSite(uint16_t id);
void arriveRepair(uint16_t id);
void arriveDemolish(uint16_t id);
void arriveSteal(uint16_t id);
void arriveGather(uint16_t id);
void arriveDropOff(uint16_t id);
void harassStep(uint16_t id);
void dominationStep(uint16_t id);
void incubationStep(uint16_t id);
void incinerateStep(uint16_t id);
void incendiaryStep(uint16_t id);
void radioactiveFogStep(uint16_t id);
void gotoRecycleStep(uint16_t id);
void gotoRepairStep(uint16_t id);
void installFreezeStep(uint16_t id);
void infraStep(uint16_t id);
void marketReceives(uint16_t id);

// --- abilities and critters called from the passes ---
void idleAbility(uint16_t id);
void stepAbility(uint16_t id);
void setCritterHostile(uint16_t critter, int value);
