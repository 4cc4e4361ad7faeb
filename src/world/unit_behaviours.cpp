// Neutral stand-ins for the per-object behaviours that later work fills in.
#include "world/unit_behaviours.h"

void releaseHeldUnit(uint16_t, int) {}
void checkRoute(uint16_t) {}
void metamorphosisCountdown(uint16_t) {}
void critterTurn(uint16_t) {}
void critterSpawnTurn() {}
int refiningStep(uint16_t) { return 0; }
void gatherStep(uint16_t) {}
void processingStep(uint16_t) {}
void dropOffStep(uint16_t) {}
void countdownStep(uint16_t) {}
void installMineStep(uint16_t) {}
void researchStep(uint16_t) {}
void intelligenceStep(uint16_t) {}
void recycleStep(uint16_t) {}
void stealStep(uint16_t) {}
void harassTurn(uint16_t) {}
void flagStep(uint16_t) {}
void boxStep(uint16_t) {}
void installFreezeTurn(uint16_t) {}
void deadTreeLook(uint16_t) {}
void critterStep(uint16_t) {}
void aboBirthStep(uint16_t) {}
void morphAbominableStep(uint16_t) {}
void arriveSteal(uint16_t) {}
void arriveGather(uint16_t) {}
void arriveDropOff(uint16_t) {}
void harassStep(uint16_t) {}
void dominationStep(uint16_t) {}
void incubationStep(uint16_t) {}
void incinerateStep(uint16_t) {}
void incendiaryStep(uint16_t) {}
void radioactiveFogStep(uint16_t) {}
void gotoRecycleStep(uint16_t) {}
void gotoRepairStep(uint16_t) {}
void installFreezeStep(uint16_t) {}
void infraStep(uint16_t) {}
void marketReceives(uint16_t) {}
void idleAbility(uint16_t) {}
void stepAbility(uint16_t) {}
void setCritterHostile(uint16_t, int) {}
void updateLook(uint16_t, bool, int32_t) {}
