// Neutral stand-ins for the per-object behaviours that later work fills in.
#include "world/unit_behaviours.h"

void checkRoute(uint16_t) {}
void metamorphosisCountdown(uint16_t) {}
void critterTurn(uint16_t) {}
void critterSpawnTurn() {}
void researchStep(uint16_t) {}
void harassTurn(uint16_t) {}
void flagStep(uint16_t) {}
void boxStep(uint16_t) {}
void deadTreeLook(uint16_t) {}
void critterStep(uint16_t) {}
void aboBirthStep(uint16_t) {}
void morphAbominableStep(uint16_t) {}
void harassStep(uint16_t) {}
void idleAbility(uint16_t) {}
void setCritterHostile(uint16_t, int) {}
void updateLook(uint16_t, bool, int32_t) {}
