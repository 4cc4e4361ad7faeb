// Neutral stand-ins for the per-object behaviours that later work fills in.
#include "world/unit_behaviours.h"

void spawnDeathEffect(uint16_t) {}
void freezeCountdown(uint16_t) {}
void regenerate(uint16_t) {}
void powerNeed(uint16_t) {}
void damageEffects(uint16_t) {}
void checkRoute(uint16_t) {}
void metamorphosisCountdown(uint16_t) {}
void critterTurn(uint16_t) {}
void critterSpawnTurn() {}
int productionStep(uint16_t) { return 0; }
void constructionStep(uint16_t) {}
void repairStep(uint16_t) {}
void selfBuildStep(uint16_t) {}
void demolitionStep(uint16_t) {}
void takeDownStep(uint16_t) {}
void energyStep(uint16_t) {}
void countdownStep(uint16_t) {}
void installMineStep(uint16_t) {}
void researchStep(uint16_t) {}
void intelligenceStep(uint16_t) {}
void stealStep(uint16_t) {}
void harassTurn(uint16_t) {}
void flagStep(uint16_t) {}
void boxStep(uint16_t) {}
void installFreezeTurn(uint16_t) {}
void deadTreeLook(uint16_t) {}
void critterStep(uint16_t) {}
void aboBirthStep(uint16_t) {}
void morphAbominableStep(uint16_t) {}
void morphStep(uint16_t) {}
void arriveBuildSite(uint16_t) {}
void arriveRepair(uint16_t) {}
void arriveDemolish(uint16_t) {}
void arriveSteal(uint16_t) {}
void harassStep(uint16_t) {}
void dominationStep(uint16_t) {}
void incubationStep(uint16_t) {}
void incinerateStep(uint16_t) {}
void incendiaryStep(uint16_t) {}
void radioactiveFogStep(uint16_t) {}
void installFreezeStep(uint16_t) {}
void infraStep(uint16_t) {}
void marketReceives(uint16_t) {}
void idleAbility(uint16_t) {}
void stepAbility(uint16_t) {}
void setCritterHostile(uint16_t, int) {}
void updateLook(uint16_t, bool, int32_t) {}
